package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Canvas;

/**
 * A canvas with an off-screen buffer that is flushed to the screen. This
 * class holds the natives of the full-screen size, of its screen context
 * ({@code m_Graphics}) and of the flush.
 */
public abstract class GameCanvas extends Canvas {
    int m_Graphics = -1;
    boolean m_bSuppressGameKey;

    static {
        nInitClass();
    }

    protected GameCanvas(boolean suppressKeyEvents) {
        nSetSuppressGameKey(this, suppressKeyEvents);
        m_Graphics = nCreateScreenContext();
    }

    private static native void nInitClass();

    private static native int nGetFullScreenWidth();

    private static native int nGetFullScreenHeight();

    private static native int nCreateScreenContext();

    private static native void nDestroyContext(int context);

    private static native void nSetSuppressGameKey(GameCanvas canvas, boolean suppress);

    private static native void nFlush(int x, int y, int width, int height, int context, int surface,
            boolean hookOnly, boolean atPosition);

    private static native int nQueryStub();

    private static native void nCallQueryStub();

    private static native int nGetImageId(javax.microedition.lcdui.Image image);

    private native void finalize();
}
