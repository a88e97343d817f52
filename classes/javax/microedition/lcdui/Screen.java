package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoeTicker;
import com.vostel.joe.JoeTitle;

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
 * Every screen but an Alert shows its title as a title peer and its
 * ticker as a ticker peer of its own (one Ticker may serve several
 * screens, a peer only one), each as tall as it asks for at the screen's
 * width; a null title or ticker leaves its row out. The Display's
 * animation timer moves the ticker of the shown screen (animate). A
 * shared Ticker's new text reaches the shown screen at once and the
 * others when they are shown next.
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

    /** The text the ticker peer was given last: a shared Ticker's text may have changed since. */
    private String tickerText;

    /** Guards the content, its chrome, its layout and its scroll position. */
    final Object lock = new Object();
    /** False once the content changed since the last layout (guarded by lock). */
    boolean layoutValid;
    /**
     * While the layout is invalid, the first of a Form's items that may
     * lay out otherwise: the items before it are the ones the last layout
     * placed, at the same indices (guarded by lock).
     */
    int staleFrom;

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
        return showsChrome() ? chromeHeight(tickerPeer) + chromeHeight(titlePeer) : 0;
    }

    /** Whether the title and ticker peers are the screen's chrome (an Alert holds them inside its body). */
    boolean showsChrome() {
        return true;
    }

    void titleChanged() {
        String title = getTitle();
        synchronized (lock) {
            if (title == null) {
                if (titlePeer != null) {
                    titlePeer.destroy();
                    titlePeer = null;
                }
            } else {
                if (titlePeer == null) {
                    titlePeer = new JoeTitle(JoeMIDP.OWNER_TITLE);
                    if (shown) {
                        titlePeer.show();
                    }
                }
                ((JoeTitle) titlePeer).setText(title);
            }
            placeChrome();
        }
        invalidateLayout();
    }

    void tickerChanged() {
        synchronized (lock) {
            syncTicker();
            placeChrome();
        }
        invalidateLayout();
    }

    /**
     * Brings the ticker peer in line with the ticker (under lock): made
     * and given the ticker's text, given a text changed since, or
     * destroyed with the ticker gone.
     */
    final void syncTicker() {
        Ticker ticker = getTicker();
        if (ticker == null) {
            if (tickerPeer != null) {
                tickerPeer.destroy();
                tickerPeer = null;
            }
            tickerText = null;
            return;
        }
        if (tickerPeer == null) {
            tickerPeer = new JoeTicker(JoeMIDP.OWNER_TICKER);
            tickerText = null;
            if (shown && showsChrome()) {
                tickerPeer.show();
            }
        }
        String text = ticker.getString();
        if (text != tickerText) {
            ((JoeTicker) tickerPeer).setText(text);
            tickerText = text;
        }
    }

    /** The chrome peers from the top at the screen's width, each as tall as it asks (under lock). */
    private void placeChrome() {
        if (!showsChrome()) {
            return;
        }
        int width = Display.screenWidth(false);
        placeRow(titlePeer, placeRow(tickerPeer, 0, width), width);
    }

    private static int placeRow(JoeComponent peer, int y, int width) {
        if (peer == null) {
            return y;
        }
        int height = Math.max(0, peer.getPreferredHeight(width));
        peer.setLocation(0, y);
        peer.setSize(width, height);
        return y + height;
    }

    /** Whether the Display's timer has something to move: the ticker here, running gauges in subclasses. */
    boolean animates() {
        return tickerPeer != null;
    }

    /** A tick of the Display's timer: the ticker moves one step (it asks for its repaint itself). */
    void animate() {
        synchronized (lock) {
            if (tickerPeer != null) {
                ((JoeTicker) tickerPeer).update();
            }
        }
    }

    /**
     * Whether the peer may be painted alone over what shows (under lock,
     * the layout valid): the chrome's ticker, which covers its own row.
     */
    boolean paintsAlone(JoeComponent peer) {
        return peer == tickerPeer && showsChrome();
    }

    /** Something the timer moves came or went while shown: the Display starts or stops it. */
    final void animationChanged() {
        Display display = Display.showing(this);
        if (display != null) {
            display.animationChanged();
        }
    }

    private static int chromeHeight(JoeComponent peer) {
        return peer != null ? Math.max(0, peer.getHeight()) : 0;
    }

    /** The body's height on the screen. */
    final int bodyHeight() {
        int h = Display.screenHeight(false) - bodyTop();
        return h > 0 ? h : 0;
    }

    /**
     * Marks the layout invalid and asks for a repaint of the screen, if
     * shown; the Display's timer follows what the content now moves.
     */
    final void invalidateLayout() {
        synchronized (lock) {
            invalidateFrom(0);
        }
        layoutChanged();
    }

    /** Marks the layout invalid from a Form's item at index on (under lock; layoutChanged follows outside it). */
    final void invalidateFrom(int index) {
        layoutValid = false;
        if (index < staleFrom) {
            staleFrom = index;
        }
    }

    /** The layout was marked invalid: a repaint of the screen, if shown; the timer follows the content. */
    final void layoutChanged() {
        repaintScreen();
        animationChanged();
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

    /**
     * The paint pass: the background over the whole screen, the chrome, then
     * the body, under lock: another thread's setTitle or setTicker destroys
     * and drops a chrome peer under it.
     */
    void paintScreen(Graphics g) {
        synchronized (lock) {
            g.setColor(Display.systemColor(Display.COLOR_BACKGROUND));
            g.fillRect(0, 0, g.WIDTH, g.HEIGHT);
            if (tickerPeer != null && showsChrome()) {
                tickerPeer.paint();
            }
            if (titlePeer != null) {
                titlePeer.paint();
            }
            paintBody(g);
        }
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

    /**
     * The screen comes to the foreground: its ticker takes a text changed
     * while hidden, the chrome is placed at the screen's width and the
     * peers are shown.
     */
    void showScreen() {
        synchronized (lock) {
            syncTicker();
            placeChrome();
        }
        JoeComponent[] peers = {showsChrome() ? tickerPeer : null, titlePeer, bodyPeer};
        for (int i = 0; i < peers.length; i++) {
            if (peers[i] != null) {
                peers[i].show();
            }
        }
    }

    /** The screen leaves the foreground: its peers are hidden. */
    void hideScreen() {
        JoeComponent[] peers = {showsChrome() ? tickerPeer : null, titlePeer, bodyPeer};
        for (int i = 0; i < peers.length; i++) {
            if (peers[i] != null) {
                peers[i].hide();
            }
        }
    }

    private static native void nExit();
}
