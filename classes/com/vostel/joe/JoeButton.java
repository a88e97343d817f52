package com.vostel.joe;

/**
 * The peer of a push button showing a text, an image or an off-screen
 * surface. It activates on focus; select pressed and released post the
 * value-changed event (1, 0) and (0, 1).
 *
 * <p>Images and surfaces are handles the toolkit only draws: the caller
 * keeps their Java objects until it has given the button another.
 */
public final class JoeButton extends JoeComponent {
    /** A button without content for the owner, a JoeMIDP value. */
    public JoeButton(int owner) {
        super(create(checkStarted(owner)));
    }

    /** A text, null or empty for none; OutOfMemoryError when it cannot be held. */
    public synchronized void setText(String text) {
        checkAlive();
        if (nSetText(text == null ? "" : text) != 0) {
            throw new OutOfMemoryError();
        }
    }

    /** An image's handle, NO_HANDLE for none. */
    public synchronized void setImage(int image) {
        checkAlive();
        nSetImage(checkPicture(image));
    }

    /** An off-screen surface's handle, NO_HANDLE for none. */
    public synchronized void setOffScreen(int surface) {
        checkAlive();
        nSetOffScreen(checkPicture(surface));
    }

    /** Whether select holds the button down. */
    public synchronized boolean isPressed() {
        checkAlive();
        return nGetPressed() == 1;
    }

    static int checkPicture(int handle) {
        if (handle < NO_HANDLE) {
            throw new IllegalArgumentException("picture " + handle);
        }
        return handle;
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native int nSetText(String text);

    private native void nSetImage(int image);

    private native void nSetOffScreen(int surface);

    private native int nGetPressed();
}
