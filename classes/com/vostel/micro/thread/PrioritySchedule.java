package com.vostel.micro.thread;

/**
 * Control of the VM's thread scheduling: the thread-switch disable counter
 * (while it is above 0 the running thread keeps the processor) and the
 * priority-scheduling switch (while it is off, threads made or given a
 * priority afterwards run at NORM_PRIORITY).
 */
public final class PrioritySchedule {
    private PrioritySchedule() {
    }

    /** Raises the thread-switch disable counter by one. */
    public static native void disableSwitchThread();

    /** Lowers the thread-switch disable counter by one, never below 0. */
    public static native void enableSwitchThread();

    private static native void nSetPrioritySchedule(boolean on);

    /** Turns priority scheduling on or off. */
    public static void setPrioritySchedule(boolean on) {
        nSetPrioritySchedule(on);
    }
}
