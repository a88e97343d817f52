// The natives of com.vostel.joe.JoeGauge, the peer of a gauge
// (gauge.h): made and destroyed by handle, and the gauge's own setters.
//
// Like every peer native they trust Java: JoeGauge checks its arguments
// and state before it calls, so a toolkit error here is a fault of the
// peer class.
#pragma once

extern "C" {
// private static native int create(int owner): the handle, or -1.
void Java_com_vostel_joe_JoeGauge_create();
// private static native void destroy(int handle)
void Java_com_vostel_joe_JoeGauge_destroy();
// private native void finalize(): destroys the gauge when joeHandle is not -1.
void Java_com_vostel_joe_JoeGauge_finalize();
// Mode 0 or 1; a value from 0, a maximum from 1; the step natives in mode
// 1 only (the peer checks all of them).
void Java_com_vostel_joe_JoeGauge_nSetMode();
void Java_com_vostel_joe_JoeGauge_nGetMode();
void Java_com_vostel_joe_JoeGauge_nSetValue();
void Java_com_vostel_joe_JoeGauge_nGetValue();
void Java_com_vostel_joe_JoeGauge_nSetMaxValue();
void Java_com_vostel_joe_JoeGauge_nGetMaxValue();
void Java_com_vostel_joe_JoeGauge_nIncrement();
void Java_com_vostel_joe_JoeGauge_nDecrement();
void Java_com_vostel_joe_JoeGauge_nIdle();
}
