package com.vostel.media.option.mmapi;

/** The optional media features the platform enables: a bit set, 0 here. */
public final class MMAPIOptions {
    private MMAPIOptions() {
    }

    public static int getOptions() {
        return nativeGetOptions();
    }

    private static native int nativeGetOptions();
}
