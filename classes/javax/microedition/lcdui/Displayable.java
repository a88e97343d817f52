package javax.microedition.lcdui;

import java.util.Vector;

/**
 * Something that can be shown on the display: its commands (each at most
 * once, in the order added), its command listener, title and ticker. This
 * class also holds the natives of the full-screen switch, the soft-key bar
 * and the key table.
 */
public abstract class Displayable {
    final Vector commands = new Vector();
    CommandListener commandListener;
    private String title;
    private Ticker ticker;
    /** True while the display shows this displayable in the foreground. */
    boolean shown;
    /** The size this displayable has when shown. */
    int width;
    int height;

    Displayable() {
    }

    public String getTitle() {
        return title;
    }

    public void setTitle(String s) {
        title = s;
    }

    public Ticker getTicker() {
        return ticker;
    }

    public void setTicker(Ticker ticker) {
        this.ticker = ticker;
    }

    public boolean isShown() {
        return shown;
    }

    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        if (!commands.contains(cmd)) {
            commands.addElement(cmd);
        }
    }

    public void removeCommand(Command cmd) {
        commands.removeElement(cmd);
    }

    public void setCommandListener(CommandListener l) {
        commandListener = l;
    }

    public int getWidth() {
        return width;
    }

    public int getHeight() {
        return height;
    }

    protected void sizeChanged(int w, int h) {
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
