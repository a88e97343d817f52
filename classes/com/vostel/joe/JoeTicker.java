package com.vostel.joe;

/**
 * The peer of a ticker: one line of text that moves sideways one step at
 * each update and comes round from the other edge. The toolkit keeps no
 * timer: the caller's timer calls update.
 *
 * <p>A ticker shows in one place at a time: a screen's chrome or one
 * alert (the alert field, kept by JoeAlert).
 */
public final class JoeTicker extends JoeComponent {
    /** The alert this ticker is a child of, or null. */
    JoeAlert alert;

    /** A ticker with an empty text for the owner, a JoeMIDP value. */
    public JoeTicker(int owner) {
        super(create(checkStarted(owner)));
    }

    /**
     * The text, null an empty one; the run starts again. OutOfMemoryError
     * when it cannot be held.
     */
    public synchronized void setText(String text) {
        checkAlive();
        if (nSetText(text == null ? "" : text) != 0) {
            throw new OutOfMemoryError();
        }
    }

    /** Moves the text one step; the ticker asks for its repaint. */
    public synchronized void update() {
        checkAlive();
        nTick();
    }

    boolean heldByAlert() {
        return alert != null;
    }

    protected void destroyHandle(int handle) {
        // The native ticker leaves its alert as it is destroyed.
        JoeAlert a = alert;
        if (a != null) {
            a.forget(this);
        }
        destroy(handle);
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native int nSetText(String text);

    private native void nTick();
}
