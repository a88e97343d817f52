package com.vostel.joe;

/**
 * The peer of an item's label: a text wrapped to its width, or kept on one
 * line while its box flag is set. It starts disabled, so focus moves pass
 * it by; its alignment follows the item's layout.
 */
public final class JoeLabel extends JoeComponent {
    /** A label with an empty text for the owner, a JoeMIDP value. */
    public JoeLabel(int owner) {
        super(create(checkStarted(owner)));
    }

    /** The text, null an empty one; OutOfMemoryError when it cannot be held. */
    public synchronized void setText(String text) {
        checkAlive();
        if (nSetText(text == null ? "" : text) != 0) {
            throw new OutOfMemoryError();
        }
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native int nSetText(String text);
}
