package com.vostel.joe;

/**
 * The peer of a radio-button group: one row checked at most, radio
 * indicators. While active, select checks the cursor row (a checked row
 * stays so) and the group leaves the active state; the cancel soft key
 * leaves it without a change.
 */
public final class JoeRadioButton extends JoeListBox {
    /** The toolkit's component kind of the widget. */
    public static final int TYPE = type();

    /** A widget for the owner, a JoeMIDP value; OutOfMemoryError when it cannot be made. */
    public JoeRadioButton(int owner) {
        super(create(checkStarted(owner)));
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private static native int type();

    private native void finalize();
}
