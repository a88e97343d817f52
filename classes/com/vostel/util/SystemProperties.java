package com.vostel.util;

/**
 * The properties of the device the runtime runs on: the screen's size and
 * abilities from the display's video property record, and the texts and
 * numbers of the VM's system-information record. Both records are read
 * once per run.
 */
public final class SystemProperties {
    /** The number of indexed information texts. */
    public static final int INFO_TEXT_COUNT = 9;

    static {
        nInitialize();
    }

    private SystemProperties() {
    }

    private static native void nInitialize();

    private static native int nGetScreenWidth();

    private static native int nGetScreenHeight();

    private static native int nGetNumColors();

    private static native int nGetScreenMode();

    private static native boolean nIsColor();

    private static native boolean nHasPointerEvents();

    private static native boolean nHasPointerMotionEvents();

    private static native boolean nHasRepeatEvents();

    private static native int nGetInfoNumber0();

    private static native int nGetInfoNumber1();

    private static native String nGetInfoText0();

    private static native String nGetInfoText1();

    private static native String nGetWideText0();

    private static native String nGetWideText1();

    private static native String nGetWideText2();

    private static native String nGetInfoText(int index);

    public static int getScreenWidth() {
        return nGetScreenWidth();
    }

    public static int getScreenHeight() {
        return nGetScreenHeight();
    }

    public static int getNumColors() {
        return nGetNumColors();
    }

    public static int getScreenMode() {
        return nGetScreenMode();
    }

    public static boolean isColor() {
        return nIsColor();
    }

    public static boolean hasPointerEvents() {
        return nHasPointerEvents();
    }

    public static boolean hasPointerMotionEvents() {
        return nHasPointerMotionEvents();
    }

    public static boolean hasRepeatEvents() {
        return nHasRepeatEvents();
    }

    /** System-information number 0 or 1. */
    public static int getInfoNumber(int which) {
        return which == 0 ? nGetInfoNumber0() : nGetInfoNumber1();
    }

    /** System-information text 0 or 1 (any other value: 1). */
    public static String getInfoText(int which) {
        return which == 0 ? nGetInfoText0() : nGetInfoText1();
    }

    /** Wide text 0, 1 or 2 (any other value: 2). */
    public static String getWideText(int which) {
        return which == 0 ? nGetWideText0() : which == 1 ? nGetWideText1() : nGetWideText2();
    }

    /** Indexed text 0..INFO_TEXT_COUNT - 1; "" for any other index. */
    public static String getIndexedText(int index) {
        return nGetInfoText(index);
    }
}
