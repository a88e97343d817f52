package com.vostel.media.core;

/** The stream types of the platform: their record values and names. */
public final class MediaStreamType {
    private MediaStreamType() {
    }

    public static int getCount() {
        return nGetCount();
    }

    /** The record value of the i-th stream type, 0 when none. */
    public static int get(int index) {
        return nGet(index);
    }

    public static String getName(int streamType) {
        return nGetName(streamType);
    }

    private static native int nGetCount();

    private static native int nGet(int index);

    private static native String nGetName(int streamType);
}
