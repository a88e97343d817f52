package javax.microedition.lcdui;

import com.vostel.micro.ui.GameKeys;

/**
 * A displayable the application paints itself. Key events reach it through
 * the display's event handler; its repaints go to the display showing it,
 * which unites them into one pending paint. A canvas in full-screen mode
 * gets the whole screen when shown.
 *
 * This class also holds the natives of the canvas size cache and of the
 * key codes, names and game actions.
 */
public abstract class Canvas extends Displayable {
    public static final int UP = 1;
    public static final int DOWN = 6;
    public static final int LEFT = 2;
    public static final int RIGHT = 5;
    public static final int FIRE = 8;
    public static final int GAME_A = 9;
    public static final int GAME_B = 10;
    public static final int GAME_C = 11;
    public static final int GAME_D = 12;
    public static final int KEY_NUM0 = 48;
    public static final int KEY_NUM1 = 49;
    public static final int KEY_NUM2 = 50;
    public static final int KEY_NUM3 = 51;
    public static final int KEY_NUM4 = 52;
    public static final int KEY_NUM5 = 53;
    public static final int KEY_NUM6 = 54;
    public static final int KEY_NUM7 = 55;
    public static final int KEY_NUM8 = 56;
    public static final int KEY_NUM9 = 57;
    public static final int KEY_STAR = 42;
    public static final int KEY_POUND = 35;

    /** The game-key states of a game canvas, null for a plain canvas. */
    GameKeys gameKeys;

    static {
        nFillGameActions();
        GameKeys.setBinder(new GameKeys.Binder() {
            public void bind(Object canvas, GameKeys keys) {
                ((Canvas) canvas).gameKeys = keys;
            }
        });
    }

    protected Canvas() {
    }

    protected abstract void paint(Graphics g);

    public int getGameAction(int keyCode) {
        int action = nGetGameAction(keyCode);
        if (keyCode == 0 || action < 0) {
            throw new IllegalArgumentException();
        }
        return action;
    }

    public int getKeyCode(int gameAction) {
        if (!isGameAction(gameAction)) {
            throw new IllegalArgumentException();
        }
        return nGetKeyCodeOfGameAction(gameAction);
    }

    public String getKeyName(int keyCode) {
        String name = keyCode == 0 ? null : nGetKeyName(keyCode);
        if (name == null) {
            throw new IllegalArgumentException();
        }
        return name;
    }

    static boolean isGameAction(int action) {
        return action == UP || action == DOWN || action == LEFT || action == RIGHT || action == FIRE
                || (action >= GAME_A && action <= GAME_D);
    }

    public boolean hasPointerEvents() {
        return false;
    }

    public boolean hasPointerMotionEvents() {
        return false;
    }

    public boolean hasRepeatEvents() {
        return true;
    }

    public boolean isDoubleBuffered() {
        return true;
    }

    protected void keyPressed(int keyCode) {
    }

    protected void keyRepeated(int keyCode) {
    }

    protected void keyReleased(int keyCode) {
    }

    protected void pointerPressed(int x, int y) {
    }

    protected void pointerReleased(int x, int y) {
    }

    protected void pointerDragged(int x, int y) {
    }

    protected void showNotify() {
    }

    protected void hideNotify() {
    }

    protected void sizeChanged(int w, int h) {
    }

    public final void repaint(int x, int y, int width, int height) {
        Display display = Display.showing(this);
        if (display != null) {
            display.repaint(x, y, width, height);
        }
    }

    public final void repaint() {
        repaint(0, 0, getWidth(), getHeight());
    }

    public final void serviceRepaints() {
        Display display = Display.showing(this);
        if (display != null) {
            display.serviceRepaints();
        }
    }

    public void setFullScreenMode(boolean mode) {
        if (mode == fullScreen) {
            return;
        }
        fullScreen = mode;
        Display display = Display.showing(this);
        if (display != null) {
            display.applyScreenMode();
        }
    }

    void callShowNotify() {
        showNotify();
    }

    void callHideNotify() {
        hideNotify();
    }

    void callPaint(Graphics g) {
        paint(g);
    }

    /**
     * A key event of the handler (0 pressed, 1 released, 2 repeated): game
     * keys go to the game-key states first, and a game canvas that
     * suppresses them withholds the call.
     */
    void key(int kind, int keyCode) {
        if (gameKeys != null) {
            int action = nGetGameAction(keyCode);
            if (isGameAction(action)) {
                if (kind == 0) {
                    gameKeys.press(action);
                } else if (kind == 1) {
                    gameKeys.release(action);
                }
                if (gameKeys.suppresses()) {
                    return;
                }
            }
        }
        if (kind == 0) {
            keyPressed(keyCode);
        } else if (kind == 1) {
            keyReleased(keyCode);
        } else if (kind == 2) {
            keyRepeated(keyCode);
        }
    }

    /** The current screen's size into the cache: its width and height. */
    static int[] screenSize() {
        nRefreshScreenSize();
        return new int[] {nGetCachedWidth(), nGetCachedHeight()};
    }

    /** The size of the screen in the mode, whichever mode it is in: its width and height. */
    static synchronized int[] modeSize(boolean fullScreen) {
        nReadModeSize(fullScreen);
        return new int[] {nGetCachedWidth(), nGetCachedHeight()};
    }

    private static native void nSetSizeCache(int width, int height, int mode);

    private static native int nGetCachedWidth();

    private static native int nGetCachedHeight();

    private static native int nRefreshScreenSize();

    private static native void nReadModeSize(boolean fullScreen);

    private static native void nFillGameActions();

    private static native int nGetKeyCodeOfGameAction(int gameAction);

    private static native int nGetGameAction(int keyCode);

    private static native String nGetKeyName(int keyCode);

    private static native boolean nIsFalse();

    private static native int nReservedA();

    private static native int nReservedB();
}
