package javax.microedition.lcdui;

/**
 * An item the application draws and whose input it takes itself. The
 * content sizes come from the subclass; the key events this device
 * delivers are presses, releases, repeats and traversal. Items are laid
 * out and painted by the toolkit: until it holds them, no item is on the
 * screen, so invalidate and repaint have nothing to redo.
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
    }

    protected abstract void paint(Graphics g, int w, int h);

    protected final void repaint() {
    }

    protected final void repaint(int x, int y, int w, int h) {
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
