package com.vostel.media;

/** The custom handlers the platform registered: their names. */
public abstract class AbstractHandler {
    public static String[] getHandlerNames() {
        String[] names = new String[nativeGetHandlerCount()];
        nativeGetHandlerNames(names);
        return names;
    }

    private static native void nativeGetHandlerNames(String[] names);

    private static native int nativeGetHandlerCount();
}
