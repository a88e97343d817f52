package com.vostel.joe;

/**
 * The peer of a pop-up list: a closed box showing the checked row beside a
 * drop-down arrow. Activated, it opens its window with every row over the
 * screen (the opening runs as a deferred call on the event thread); while
 * open every key goes to the window and no repaint request reaches Java.
 * Choosing a row posts VALUE_CHANGED (row, 1, its previous state); closing,
 * with or without a choice, posts DEACTIVATED. Hidden or destroyed while
 * open it closes first.
 */
public final class JoePopUpList extends JoeList {
    /** The toolkit's component kind of the widget. */
    public static final int TYPE = type();

    /** A pop-up list for the owner, a JoeMIDP value; OutOfMemoryError when it cannot be made. */
    public JoePopUpList(int owner) {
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
