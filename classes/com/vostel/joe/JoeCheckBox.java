package com.vostel.joe;

/**
 * The peer of a check-box group: any number of rows checked, check-box
 * indicators. While active, select toggles the cursor row; on a device
 * with soft keys the group stays active until its "End" soft key, else it
 * leaves the active state at once.
 */
public final class JoeCheckBox extends JoeListBox {
    /** The toolkit's component kind of the widget. */
    public static final int TYPE = type();

    /** A widget for the owner, a JoeMIDP value; OutOfMemoryError when it cannot be made. */
    public JoeCheckBox(int owner) {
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
