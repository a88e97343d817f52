package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;

/**
 * A displayable of high-level items: Alert, Form, List or TextBox, painted
 * and keyed through the toolkit. The first screen starts the toolkit.
 *
 * Shape: the chrome stacks the ticker over the title at the top of the
 * screen; the body (bodyPeer, or a Form's items) has the rest, and
 * getWidth/getHeight answer its size.
 *
 *   +------------------+  0
 *   | ticker           |  tickerPeer (null while none)
 *   | title            |  titlePeer  (null while none)
 *   +------------------+  bodyTop()
 *   | body             |  bodyPeer / the Form's items
 *   +------------------+  the screen's height
 *
 * A paint pass (Display.paintPending, inside the screen lock) fills the
 * whole screen with the background colour, then paints the chrome peers and
 * the body (paintBody). Keys of every kind reach keyScreen with the
 * platform's key number. lock guards the content, its layout and its
 * scroll position; a change by the application marks the layout invalid
 * and asks for a repaint, and the next paint pass lays out first.
 */
public abstract class Screen extends Displayable {
    /** The peers of the chrome and the body; null while the screen has none. */
    JoeComponent tickerPeer;
    JoeComponent titlePeer;
    JoeComponent bodyPeer;

    /** Guards the content, its layout and its scroll position. */
    final Object lock = new Object();
    /** False once the content changed since the last layout (guarded by lock). */
    boolean layoutValid;

    Screen() {
        if (!JoeComponent.isStarted()) {
            throw new OutOfMemoryError();
        }
    }

    /** The width of the body. */
    public int getWidth() {
        return Display.screenWidth(false);
    }

    /** The height of the body: the screen's below the chrome. */
    public int getHeight() {
        return bodyHeight();
    }

    /** The body's top row on the screen: below the chrome peers. */
    final int bodyTop() {
        return chromeHeight(tickerPeer) + chromeHeight(titlePeer);
    }

    private static int chromeHeight(JoeComponent peer) {
        return peer != null ? Math.max(0, peer.getHeight()) : 0;
    }

    /** The body's height on the screen. */
    final int bodyHeight() {
        int h = Display.screenHeight(false) - bodyTop();
        return h > 0 ? h : 0;
    }

    /** Marks the layout invalid and asks for a repaint of the screen, if shown. */
    final void invalidateLayout() {
        synchronized (lock) {
            layoutValid = false;
        }
        repaintScreen();
    }

    /** Asks for a repaint of the whole screen, if shown. */
    final void repaintScreen() {
        Display display = Display.showing(this);
        if (display != null) {
            display.repaint(0, 0, Display.screenWidth(false), Display.screenHeight(false));
        }
    }

    /** Lays the content out when the layout is invalid (before the paint pass's lock). */
    void layOut() {
    }

    /** The paint pass: the background over the whole screen, the chrome, then the body. */
    void paintScreen(Graphics g) {
        g.setColor(Display.systemColor(Display.COLOR_BACKGROUND));
        g.fillRect(0, 0, g.WIDTH, g.HEIGHT);
        if (tickerPeer != null) {
            tickerPeer.paint();
        }
        if (titlePeer != null) {
            titlePeer.paint();
        }
        paintBody(g);
    }

    /** Paints the body: the body peer, if any. */
    void paintBody(Graphics g) {
        if (bodyPeer != null) {
            bodyPeer.paint();
        }
    }

    /** A key of any kind (0 pressed, 1 released, 2 repeated, 3 clicked) with the platform's number. */
    void keyScreen(int type, int number) {
        if (bodyPeer != null) {
            bodyPeer.key(type, number);
        }
    }

    /** True while a widget of the screen (an editor, an open pop-up: an active peer) takes the soft keys too. */
    boolean holdsSoftKeys() {
        return isActive(bodyPeer);
    }

    /** True while a widget of the screen shows an editor over the whole screen. */
    boolean coversScreen() {
        return false;
    }

    static boolean isActive(JoeComponent peer) {
        return peer != null && peer.getState() == JoeComponent.STATE_ACTIVE;
    }

    /** The screen comes to the foreground: its peers are shown. */
    void showScreen() {
        JoeComponent[] peers = {tickerPeer, titlePeer, bodyPeer};
        for (int i = 0; i < peers.length; i++) {
            if (peers[i] != null) {
                peers[i].show();
            }
        }
    }

    /** The screen leaves the foreground: its peers are hidden. */
    void hideScreen() {
        JoeComponent[] peers = {tickerPeer, titlePeer, bodyPeer};
        for (int i = 0; i < peers.length; i++) {
            if (peers[i] != null) {
                peers[i].hide();
            }
        }
    }

    private static native void nExit();
}
