package javax.microedition.lcdui;

/**
 * A displayable the application paints itself. This class holds the
 * natives of the canvas size cache and of the key codes, names and game
 * actions.
 */
public abstract class Canvas extends Displayable {
    protected Canvas() {
    }

    protected abstract void paint(Graphics g);

    private static native void nSetSizeCache(int width, int height, int mode);

    private static native int nGetCachedWidth();

    private static native int nGetCachedHeight();

    private static native int nRefreshScreenSize();

    private static native void nFillGameActions();

    private static native int nGetKeyCodeOfGameAction(int gameAction);

    private static native int nGetGameAction(int keyCode);

    private static native String nGetKeyName(int keyCode);

    private static native boolean nIsFalse();

    private static native int nReservedA();

    private static native int nReservedB();
}
