package com.vostel.util;

/**
 * The VM log of the runtime's own classes: texts go to the log at trace
 * level, each char as its low 8 bits.
 */
public final class SystemLog {
    private SystemLog() {
    }

    /** Writes the text to the VM log. */
    public static native void print(String text);

    /** Writes the text and a line end to the VM log. */
    public static native void println(String text);
}
