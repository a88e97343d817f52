package com.vostel.joe;

/**
 * The peer of a text box: a text shown in a sunken frame, plain or masked,
 * scrolled by lines. While it is focused, select makes it active, and an
 * editable box opens the native text editor over it; the editor's "OK"
 * writes the text back (EVENT_VALUE_CHANGED) and the box becomes focused
 * again (DEACTIVATED).
 */
public final class JoeTextBox extends JoeTextInput {
    /** The component kind of text boxes. */
    public static final int KIND = kind();

    /** An empty box without a maximum size for the owner, a JoeMIDP value. */
    public JoeTextBox(int owner) {
        super(create(checkStarted(owner)));
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private static native int kind();

    private native void finalize();
}
