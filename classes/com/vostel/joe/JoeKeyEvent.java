package com.vostel.joe;

/** The toolkit's key-record types. */
public final class JoeKeyEvent {
    /** The record of a key's release. */
    public static final int RELEASED = released();

    private JoeKeyEvent() {
    }

    private static native int released();
}
