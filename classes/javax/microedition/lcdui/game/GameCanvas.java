package javax.microedition.lcdui.game;

import com.vostel.micro.ui.GameKeys;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * A canvas with an off-screen buffer: a white image of the full-screen
 * size that the application draws into and flushes to the screen. The
 * game-key states latch presses between two reads; a canvas made to
 * suppress key events withholds the key calls of game keys. The screen
 * context ({@code m_Graphics}) and the flush are the natives'.
 */
public abstract class GameCanvas extends Canvas {
    public static final int UP_PRESSED = 1 << Canvas.UP;
    public static final int DOWN_PRESSED = 1 << Canvas.DOWN;
    public static final int LEFT_PRESSED = 1 << Canvas.LEFT;
    public static final int RIGHT_PRESSED = 1 << Canvas.RIGHT;
    public static final int FIRE_PRESSED = 1 << Canvas.FIRE;
    public static final int GAME_A_PRESSED = 1 << Canvas.GAME_A;
    public static final int GAME_B_PRESSED = 1 << Canvas.GAME_B;
    public static final int GAME_C_PRESSED = 1 << Canvas.GAME_C;
    public static final int GAME_D_PRESSED = 1 << Canvas.GAME_D;

    int m_Graphics = -1;
    boolean m_bSuppressGameKey;
    private final Image buffer;
    private final GameKeys keys;

    static {
        nInitClass();
    }

    protected GameCanvas(boolean suppressKeyEvents) {
        nSetSuppressGameKey(this, suppressKeyEvents);
        m_Graphics = nCreateScreenContext();
        buffer = Image.createImage(nGetFullScreenWidth(), nGetFullScreenHeight());
        keys = new GameKeys(suppressKeyEvents);
        GameKeys.bind(this, keys);
    }

    /** A new Graphics drawing into the buffer. */
    protected Graphics getGraphics() {
        return buffer.getGraphics();
    }

    /** The game keys down now or pressed since the last call; 0 while not shown. */
    public int getKeyStates() {
        int states = keys.take();
        return isShown() ? states : 0;
    }

    /** Draws the buffer at (0, 0). */
    public void paint(Graphics g) {
        g.drawImage(buffer, 0, 0, Graphics.TOP | Graphics.LEFT);
    }

    /** Copies the buffer's rectangle to the same place of the screen (while shown). */
    public void flushGraphics(int x, int y, int width, int height) {
        if (width < 1 || height < 1) {
            return;
        }
        nFlush(x, y, width, height, m_Graphics, nGetImageId(buffer), !isShown(), false);
    }

    /** Copies the whole buffer to the screen (while shown). */
    public void flushGraphics() {
        flushGraphics(0, 0, buffer.getWidth(), buffer.getHeight());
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

    private static native int nGetImageId(Image image);

    private native void finalize();
}
