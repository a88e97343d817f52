package com.vostel.media;

/** The custom sinks of the platform: their count, schemes and creator. */
public final class DataSinkFactory {
    private DataSinkFactory() {
    }

    public static int getCount() {
        return nGetCount();
    }

    public static String getScheme(int index) {
        return nGetScheme(index);
    }

    public static String getCreator() {
        return nGetCreator();
    }

    private static native int nGetCount();

    private static native String nGetScheme(int index);

    private static native String nGetCreator();
}
