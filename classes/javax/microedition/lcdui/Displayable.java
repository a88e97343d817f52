package javax.microedition.lcdui;

/**
 * Something that can be shown on the display. This class holds the natives
 * of the full-screen switch, the soft-key bar and the key table.
 */
public abstract class Displayable {
    Displayable() {
    }

    /** Switches the screen; the switch's result (1 done). */
    static native int nativeSetFullScreenMode(boolean on);

    /** The mode of the last successful switch. */
    static native boolean nativeGetFullScreenMode();

    private static native void nSetSoftkeyLabel(String label, int index);

    private static native void nResetSoftkeyLabels();

    static native void nativePaintSoftkey();

    static native void _setFocusState(int state);

    static native void _setScrollState(int state);

    static native void _setScrollPosition(int a, int b, int c, int d, int e);

    private static native int nGetCommandKey(int kind);

    private static native int[] nGetCommandTypeOrder();

    /** The key code of a platform key number. */
    static native int translateKeyCode(int platformNumber);

    /** The platform key number of a key code, -1 for none. */
    static native int _getPlatformKeyCode(int keyCode);

    private static native int nGetExtensionBase();

    private static native boolean nIsFalse();

    private static native void nIgnore(int value);
}
