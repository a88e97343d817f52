package com.vostel.media.core;

/** The capture device of a media type, if it has one. */
public final class MediaInputDevice {
    private MediaInputDevice() {
    }

    public static boolean isAvailable() {
        return nIsAvailable();
    }

    public static String getName(MediaType type) {
        return nGetName(type.controllerID);
    }

    public static int setParameters(MediaType type, String[] keys, String[] values) {
        return nSetParameters(type.controllerID, keys, values);
    }

    public static int op2(MediaType type) {
        return nOp2(type.controllerID);
    }

    public static int op3(MediaType type) {
        return nOp3(type.controllerID);
    }

    /** The type's first record format, else its first snapshot format, or null. */
    public static String getDefaultFormat(MediaType type) {
        return nGetDefaultFormat(type.controllerID);
    }

    private static native boolean nIsAvailable();

    private static native String nGetName(int handler);

    private static native int nSetParameters(int handler, String[] keys, String[] values);

    private static native int nOp2(int handler);

    private static native int nOp3(int handler);

    private static native String nGetDefaultFormat(int handler);
}
