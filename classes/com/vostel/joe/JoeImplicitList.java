package com.vostel.joe;

/**
 * The peer of an implicit list: plain rows, one checked, which follows the
 * cursor. Select posts VALUE_CHANGED even for the row already checked (its
 * old state then 1) and leaves the active state.
 */
public final class JoeImplicitList extends JoeListBox {
    /** The toolkit's component kind of the widget. */
    public static final int TYPE = type();

    /** A widget for the owner, a JoeMIDP value; OutOfMemoryError when it cannot be made. */
    public JoeImplicitList(int owner) {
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
