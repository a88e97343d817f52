package javax.microedition.lcdui;

/**
 * An item the application draws and whose input it takes itself. The
 * content sizes come from the subclass; the key events this device
 * delivers are presses, releases, repeats and traversal. The Form holding
 * it lays it out (telling sizeChanged of each new content size), paints it
 * translated to its content and clipped to what shows, and gives it the
 * keys while it has the focus: UP and DOWN through traverse, the others
 * translated to key codes.
 */
public abstract class CustomItem extends Item {
    protected static final int TRAVERSE_HORIZONTAL = 1;
    protected static final int TRAVERSE_VERTICAL = 2;
    protected static final int KEY_PRESS = 4;
    protected static final int KEY_RELEASE = 8;
    protected static final int KEY_REPEAT = 0x10;
    protected static final int POINTER_PRESS = 0x20;
    protected static final int POINTER_RELEASE = 0x40;
    protected static final int POINTER_DRAG = 0x80;
    protected static final int NONE = 0;

    /** The content size sizeChanged last told of, -1 before any. */
    private int toldWidth = -1;
    private int toldHeight = -1;

    protected CustomItem(String label) {
        super(label);
    }

    /** The game action of keyCode, as a Canvas answers it. */
    public int getGameAction(int keyCode) {
        return KeyActions.gameAction(keyCode);
    }

    protected final int getInteractionModes() {
        return TRAVERSE_HORIZONTAL | TRAVERSE_VERTICAL | KEY_PRESS | KEY_RELEASE | KEY_REPEAT;
    }

    protected abstract int getMinContentWidth();

    protected abstract int getMinContentHeight();

    protected abstract int getPrefContentWidth(int height);

    protected abstract int getPrefContentHeight(int width);

    protected void sizeChanged(int w, int h) {
    }

    protected final void invalidate() {
        super.invalidate();
    }

    protected abstract void paint(Graphics g, int w, int h);

    protected final void repaint() {
        Screen o = owner;
        if (o != null) {
            o.repaintScreen();
        }
    }

    protected final void repaint(int x, int y, int w, int h) {
        if (w > 0 && h > 0) {
            repaint();
        }
    }

    protected boolean traverse(int dir, int viewportWidth, int viewportHeight, int[] visRect_inout) {
        return false;
    }

    protected void traverseOut() {
    }

    protected void keyPressed(int keyCode) {
    }

    protected void keyReleased(int keyCode) {
    }

    protected void keyRepeated(int keyCode) {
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

    boolean focusable() {
        return true;
    }

    /** Presses, releases and repeats of keys other than UP and DOWN, as key codes. */
    boolean keyItem(int type, int number) {
        if (number == Form.KEY_UP || number == Form.KEY_DOWN || type == Display.KEY_CLICKED) {
            return false;
        }
        int keyCode = Displayable.translateKeyCode(number);
        if (type == Display.KEY_PRESSED) {
            keyPressed(keyCode);
        } else if (type == Display.KEY_RELEASED) {
            keyReleased(keyCode);
        } else {
            keyRepeated(keyCode);
        }
        return true;
    }

    void paintItem(Graphics g, int w, int h) {
        paint(g, w, h);
    }

    /** The layout gave the content w x h: sizeChanged when it differs from the last told. */
    void contentSized(int w, int h) {
        if (w == toldWidth && h == toldHeight) {
            return;
        }
        toldWidth = w;
        toldHeight = h;
        sizeChanged(w, h);
    }

    int minimumContentWidth() {
        return getMinContentWidth();
    }

    int minimumContentHeight() {
        return getMinContentHeight();
    }

    int preferredContentWidth(int height) {
        return getPrefContentWidth(height);
    }

    int preferredContentHeight(int width) {
        return getPrefContentHeight(width);
    }
}
