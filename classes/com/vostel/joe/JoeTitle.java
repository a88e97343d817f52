package com.vostel.joe;

/**
 * The peer of a title: one line of text over an underline, the title bar of
 * a screen or of an alert. It starts disabled, so focus moves pass it by.
 */
public final class JoeTitle extends JoeComponent {
    /** A title with an empty text for the owner, a JoeMIDP value. */
    public JoeTitle(int owner) {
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
