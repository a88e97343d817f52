package com.vostel.joe;

/**
 * The peer of the command menu: a full-screen list of numbered command
 * rows under the title "Menu". Shown, it draws its own repaint requests;
 * digits 1 to 0 and select choose a row (VALUE_CHANGED with the command's
 * index, 1 and its previous state), the "Back" soft key or, without soft
 * keys, the first row "<< Close >>" close it without a choice (CLOSED).
 */
public final class JoeCommandMenu extends JoeListBox {
    /** The toolkit's component kind of the widget. */
    public static final int TYPE = type();
    /** The code of the event that closes the menu without a choice. */
    public static final int CLOSED = closed();

    /** A menu for the owner, a JoeMIDP value; OutOfMemoryError when it cannot be made. */
    public JoeCommandMenu(int owner) {
        super(create(checkStarted(owner)));
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private static native int type();

    private static native int closed();

    private native void finalize();
}
