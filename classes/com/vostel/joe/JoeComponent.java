package com.vostel.joe;

import java.lang.ref.WeakReference;
import java.util.Enumeration;
import java.util.Hashtable;
import java.util.Vector;

import javax.microedition.lcdui.Font;

/**
 * The peer of a toolkit component: joeHandle holds the component's handle,
 * -1 while there is none (not made yet, or destroyed). Loading this class
 * starts the toolkit; a MIDlet that shows no screen of the toolkit never
 * loads it.
 *
 * <p>The natives are private and trust their arguments; the public methods
 * check arguments and state first (IllegalArgumentException,
 * IndexOutOfBoundsException, IllegalStateException for a destroyed peer or
 * a toolkit that did not start), so no call from Java reaches a toolkit
 * error. show and paint draw only on the toolkit's own screen context.
 *
 * <p>The constants come from the toolkit, so that both sides use the same
 * values; their natives, in the order of the method table: inputModePointer,
 * inputModeKeys (INPUT_MODE_*), alignRight, alignLeft, alignCenter
 * (ALIGN_*), colorHighlightedBorder, colorBorder,
 * colorHighlightedForeground, colorHighlightedBackground, colorForeground,
 * colorBackground (COLOR_*, the indexes of the module defaults), keyIgnored,
 * keyConsumed (KEY_*, the key native's answers), noHandle (NO_HANDLE), on,
 * off (ON, OFF), stateActive, stateFocused, stateNormal, stateDisabled
 * (STATE_*).
 *
 * <p>The peer registry maps a handle to its peer and the component kind it
 * was registered under, holding the peer weakly: a toolkit event is
 * delivered only to a live peer registered under the event's kind, so an
 * event of a collected peer, or of a handle reused since, is dropped. A
 * peer registers in its constructor; a widget whose inner components post
 * events registers itself under their handles too.
 */
public abstract class JoeComponent {
    private static final boolean started = startToolkit() == 1;

    public static final int INPUT_MODE_POINTER = inputModePointer();
    public static final int INPUT_MODE_KEYS = inputModeKeys();
    public static final int ALIGN_RIGHT = alignRight();
    public static final int ALIGN_LEFT = alignLeft();
    public static final int ALIGN_CENTER = alignCenter();
    public static final int COLOR_HIGHLIGHTED_BORDER = colorHighlightedBorder();
    public static final int COLOR_BORDER = colorBorder();
    public static final int COLOR_HIGHLIGHTED_FOREGROUND = colorHighlightedForeground();
    public static final int COLOR_HIGHLIGHTED_BACKGROUND = colorHighlightedBackground();
    public static final int COLOR_FOREGROUND = colorForeground();
    public static final int COLOR_BACKGROUND = colorBackground();
    public static final int KEY_IGNORED = keyIgnored();
    public static final int KEY_CONSUMED = keyConsumed();
    public static final int NO_HANDLE = noHandle();
    public static final int ON = on();
    public static final int OFF = off();
    public static final int STATE_ACTIVE = stateActive();
    public static final int STATE_FOCUSED = stateFocused();
    public static final int STATE_NORMAL = stateNormal();
    public static final int STATE_DISABLED = stateDisabled();

    /** The key types of key: pressed, released, repeated, clicked. */
    private static final int KEY_TYPES = 4;

    /** Handle (Integer) to Registration. */
    private static final Hashtable registry = new Hashtable();
    /** The registry's size after its last sweep of cleared entries. */
    private static int sweptSize;

    int joeHandle = -1;
    /** The container this peer is a child of, or null. */
    JoeContainer parent;
    private JoeEventListener listener;
    /** The font set last: the component draws with its native font. */
    private Font font;

    /**
     * Takes the handle a subclass's create gave (called through
     * checkStarted, so that nothing is made without the toolkit) and
     * registers the peer under its kind; -1 (no memory) throws
     * OutOfMemoryError.
     */
    protected JoeComponent(int handle) {
        if (handle == NO_HANDLE) {
            throw new OutOfMemoryError();
        }
        joeHandle = handle;
        register(handle, nKind());
    }

    /** Whether the toolkit started when this class was loaded. */
    public static boolean isStarted() {
        return started;
    }

    /** The peer registered for the handle under the kind, null when none is alive. */
    public static JoeComponent peerOf(int handle, int kind) {
        Registration r = (Registration) registry.get(new Integer(handle));
        if (r == null || r.kind != kind) {
            return null;
        }
        return (JoeComponent) r.peer.get();
    }

    /**
     * Registers this peer for the events of a component it owns (its own
     * component, or an inner one of a widget) under that component's kind.
     */
    protected final void register(int handle, int kind) {
        synchronized (registry) {
            registry.put(new Integer(handle), new Registration(this, kind));
            if (registry.size() > 2 * sweptSize + 16) {
                sweep();
            }
        }
    }

    /** Forgets the registration of the handle when it is this peer's. */
    protected final void unregister(int handle) {
        synchronized (registry) {
            Integer key = new Integer(handle);
            Registration r = (Registration) registry.get(key);
            if (r != null && r.peer.get() == this) {
                registry.remove(key);
            }
        }
    }

    /** Forgets the registrations whose peers were collected. */
    private static void sweep() {
        Vector dead = new Vector();
        for (Enumeration e = registry.keys(); e.hasMoreElements();) {
            Object key = e.nextElement();
            if (((Registration) registry.get(key)).peer.get() == null) {
                dead.addElement(key);
            }
        }
        for (int i = dead.size() - 1; i >= 0; i--) {
            registry.remove(dead.elementAt(i));
        }
        sweptSize = registry.size();
    }

    /** The listener of this peer's toolkit events (the lcdui object), or null. */
    public final void setListener(JoeEventListener l) {
        listener = l;
    }

    /**
     * A toolkit event of this peer's component: passed to the listener. What
     * the listener throws is printed, so the event's handler still runs.
     */
    public final void joeEvent(int code, int p1, int p2, int p3, int p4) {
        JoeEventListener l = listener;
        if (l == null) {
            return;
        }
        try {
            l.joeEvent(this, code, p1, p2, p3, p4);
        } catch (Throwable t) {
            t.printStackTrace();
        }
    }

    /** Whether the component is gone (destroyed) or was never made. */
    public final boolean isDestroyed() {
        return joeHandle == NO_HANDLE;
    }

    /**
     * Destroys the component: it leaves its container, its registration is
     * forgotten and the peer is destroyed from then on. A second call does
     * nothing.
     */
    public final synchronized void destroy() {
        int h = joeHandle;
        if (h == NO_HANDLE) {
            return;
        }
        if (parent != null) {
            parent.forget(this);
        }
        unregister(h);
        joeHandle = NO_HANDLE;
        destroyHandle(h);
    }

    /** Frees the component of the handle (the subclass's destroy native). */
    protected abstract void destroyHandle(int handle);

    /** Whether an alert holds this peer as its ticker or gauge. */
    boolean heldByAlert() {
        return false;
    }

    /** The container of this peer, or null. */
    public final JoeContainer getParent() {
        return parent;
    }

    public final synchronized int getKind() {
        checkAlive();
        return nKind();
    }

    public final synchronized void setActivateOnFocus(boolean on) {
        checkAlive();
        nSetActivateOnFocus(on ? ON : OFF);
    }

    public final synchronized boolean getActivateOnFocus() {
        checkAlive();
        return nGetActivateOnFocus() == ON;
    }

    /** A state from STATE_DISABLED to STATE_ACTIVE. */
    public final synchronized void setState(int state) {
        checkAlive();
        if (state < STATE_DISABLED || state > STATE_ACTIVE) {
            throw new IllegalArgumentException("state " + state);
        }
        nSetState(state);
    }

    public final synchronized int getState() {
        checkAlive();
        return nGetState();
    }

    /** ALIGN_CENTER, ALIGN_LEFT or ALIGN_RIGHT. */
    public final synchronized void setHorizontalAlignment(int alignment) {
        checkAlive();
        if (alignment != ALIGN_CENTER && alignment != ALIGN_LEFT && alignment != ALIGN_RIGHT) {
            throw new IllegalArgumentException("alignment " + alignment);
        }
        nSetHAlign(alignment);
    }

    /** Moves the component to screen coordinates. */
    public final synchronized void setLocation(int x, int y) {
        checkAlive();
        nSetLocation(x, y);
    }

    public final synchronized int getX() {
        checkAlive();
        return nGetX();
    }

    public final synchronized int getY() {
        checkAlive();
        return nGetY();
    }

    /** A size of no negative side. */
    public final synchronized void setSize(int width, int height) {
        checkAlive();
        if (width < 0 || height < 0) {
            throw new IllegalArgumentException("size " + width + "x" + height);
        }
        nSetSize(width, height);
    }

    public final synchronized int getWidth() {
        checkAlive();
        return nGetWidth();
    }

    public final synchronized int getHeight() {
        checkAlive();
        return nGetHeight();
    }

    /** The width the component's class asks for. */
    public final synchronized int getPreferredWidth() {
        checkAlive();
        return nPreferredWidth();
    }

    public final synchronized int getPreferredHeight() {
        checkAlive();
        return nPreferredHeight();
    }

    /** The preferred width for a height that is not negative. */
    public final synchronized int getPreferredWidth(int height) {
        checkAlive();
        if (height < 0) {
            throw new IllegalArgumentException("height " + height);
        }
        return nPreferredWidthFor(height);
    }

    /** The preferred height for a width that is not negative. */
    public final synchronized int getPreferredHeight(int width) {
        checkAlive();
        if (width < 0) {
            throw new IllegalArgumentException("width " + width);
        }
        return nPreferredHeightFor(width);
    }

    public final synchronized int getMinimumWidth() {
        checkAlive();
        return nMinimumWidth();
    }

    public final synchronized int getMinimumHeight() {
        checkAlive();
        return nMinimumHeight();
    }

    /** The font the component draws with; the peer keeps it while it is set. */
    public final synchronized void setFont(Font f) {
        checkAlive();
        if (f == null) {
            throw new NullPointerException();
        }
        font = f;
        nSetFont(nFontId(f));
    }

    /** The native font the Font holds (the widgets' row fonts). */
    static int fontId(Font f) {
        return nFontId(f);
    }

    public final synchronized void setBoxFlag(boolean on) {
        checkAlive();
        nSetBoxFlag(on ? ON : OFF);
    }

    /** Shows the component on the toolkit's screen context. */
    public final synchronized void show() {
        checkAlive();
        nShow(nScreenContext());
    }

    /** Paints the component on the toolkit's screen context. */
    public final synchronized void paint() {
        checkAlive();
        nPaint(nScreenContext());
    }

    public final synchronized void hide() {
        checkAlive();
        nHide();
    }

    /**
     * A key of the type (0 pressed, 1 released, 2 repeated, 3 clicked) and
     * the VM's key number: whether the component used it.
     */
    public final synchronized boolean key(int type, int code) {
        checkAlive();
        if (type < 0 || type >= KEY_TYPES) {
            throw new IllegalArgumentException("key type " + type);
        }
        return nKey(type, code, 0) == KEY_CONSUMED;
    }

    /** A pointer event of four words for the component's pointer handler: its answer. */
    public final synchronized int pointer(int a1, int a2, int a3, int a4) {
        checkAlive();
        return nPointer(a1, a2, a3, a4);
    }

    /** The module default of the index, COLOR_BACKGROUND to COLOR_HIGHLIGHTED_BORDER. */
    public static int getDefaultValue(int index) {
        checkStarted();
        if (index < COLOR_BACKGROUND || index > COLOR_HIGHLIGHTED_BORDER) {
            throw new IndexOutOfBoundsException("default " + index);
        }
        return nGetDefault(index);
    }

    /** INPUT_MODE_KEYS or INPUT_MODE_POINTER. */
    public static void setInputMode(int mode) {
        checkStarted();
        if (mode != INPUT_MODE_KEYS && mode != INPUT_MODE_POINTER) {
            throw new IllegalArgumentException("input mode " + mode);
        }
        nSetInputMode(mode);
    }

    /** Tells every component of the input mode. */
    public static void broadcastInputMode() {
        checkStarted();
        nBroadcastInputMode();
    }

    /**
     * Gives the toolkit a fresh screen context (full clip, colour 0, the
     * default font) for a paint pass, as the screen's size is now: 1, or
     * OutOfMemoryError with the old context kept.
     */
    public static native int nativeUIGraphicsInit();

    /** Throws IllegalStateException for a destroyed peer. */
    final void checkAlive() {
        if (joeHandle == NO_HANDLE) {
            throw new IllegalStateException("destroyed");
        }
    }

    /** Throws IllegalStateException when the toolkit did not start; else the value. */
    protected static int checkStarted(int value) {
        if (!started) {
            throw new IllegalStateException("toolkit not started");
        }
        return value;
    }

    private static void checkStarted() {
        checkStarted(0);
    }

    /** A peer and the kind it was registered under. */
    private static final class Registration {
        final WeakReference peer;
        final int kind;

        Registration(JoeComponent peer, int kind) {
            this.peer = new WeakReference(peer);
            this.kind = kind;
        }
    }

    /** Starts the toolkit: 1, or 0 when it could not start. */
    private static native int startToolkit();

    private static native int nGetDefault(int index);

    private static native int nScreenContext();

    private static native void nBroadcastInputMode();

    private static native void nSetInputMode(int mode);

    private static native int nFontId(Font f);

    private native int nKind();

    private native void nSetActivateOnFocus(int on);

    private native int nGetActivateOnFocus();

    private native void nSetState(int state);

    private native int nGetState();

    private native void nSetHAlign(int alignment);

    private native void nSetLocation(int x, int y);

    private native int nGetX();

    private native int nGetY();

    private native void nSetSize(int width, int height);

    private native int nGetWidth();

    private native int nGetHeight();

    private native int nPreferredWidth();

    private native int nPreferredHeight();

    private native int nPreferredWidthFor(int height);

    private native int nPreferredHeightFor(int width);

    private native int nMinimumWidth();

    private native int nMinimumHeight();

    private native void nSetFont(int font);

    private native void nSetBoxFlag(int on);

    private native void nShow(int graphics);

    private native void nPaint(int graphics);

    private native void nHide();

    private native int nKey(int type, int code, int extra);

    private native int nPointer(int a1, int a2, int a3, int a4);

    private static native int inputModePointer();

    private static native int inputModeKeys();

    private static native int alignRight();

    private static native int alignLeft();

    private static native int alignCenter();

    private static native int colorHighlightedBorder();

    private static native int colorBorder();

    private static native int colorHighlightedForeground();

    private static native int colorHighlightedBackground();

    private static native int colorForeground();

    private static native int colorBackground();

    private static native int keyIgnored();

    private static native int keyConsumed();

    private static native int noHandle();

    private static native int on();

    private static native int off();

    private static native int stateActive();

    private static native int stateFocused();

    private static native int stateNormal();

    private static native int stateDisabled();
}
