package com.vostel.media;

/** The custom sources of the platform: their count, schemes and creator. */
public final class CustomSourcePlayerFactory {
    private CustomSourcePlayerFactory() {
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
