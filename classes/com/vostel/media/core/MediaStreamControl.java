package com.vostel.media.core;

/** The stream table of a media type. */
public final class MediaStreamControl {
    private MediaStreamControl() {
    }

    public static boolean isSupported(MediaType type) {
        return nIsSupported(type.controllerID);
    }

    public static int set(MediaType type, int a, int b, int c) {
        return nSet(type.controllerID, a, b, c);
    }

    private static native boolean nIsSupported(int handler);

    private static native int nSet(int handler, int a, int b, int c);
}
