package com.vostel.media.core;

/**
 * The realtime MIDI device, through which MIDI goes to the platform's
 * synthesiser without a file; offered only when the platform has one.
 */
public final class RealtimeMIDIControl {
    private final int device;
    private int id;

    private RealtimeMIDIControl(int device) {
        this.device = device;
    }

    /** The device, or null when the platform offers none. */
    public static RealtimeMIDIControl getDevice() {
        int device = nGetDevice();
        return device == 0 ? null : new RealtimeMIDIControl(device);
    }

    /** Opens a device player: false when the platform makes none. */
    public boolean open() {
        id = nOpen(device);
        return id != 0;
    }

    public boolean check(int value) {
        return nCheck(value, 0) == 1;
    }

    public int load() {
        return nLoad(device, id);
    }

    public int unload() {
        return nUnload(device, id);
    }

    private static native int nGetDevice();

    private static native int nOpen(int device);

    private static native int nCheck(int value, int ignored);

    private static native int nLoad(int device, int id);

    private static native int nUnload(int device, int id);
}
