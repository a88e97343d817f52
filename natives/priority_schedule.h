// Natives of com.vostel.micro.thread.PrioritySchedule (all static):
// disableSwitchThread()V and enableSwitchThread()V raise and lower the
// scheduler's thread-switch disable counter (never below 0);
// nSetPrioritySchedule(Z)V sets the VM's priority-scheduling flag.
#pragma once

extern "C" void Java_com_vostel_micro_thread_PrioritySchedule_disableSwitchThread();
extern "C" void Java_com_vostel_micro_thread_PrioritySchedule_enableSwitchThread();
extern "C" void Java_com_vostel_micro_thread_PrioritySchedule_nSetPrioritySchedule();
