package javax.microedition.lcdui;

import com.vostel.micro.event.UiEventThread;
import java.util.Hashtable;
import java.util.Vector;

/**
 * The thread of the user-interface events, started when this class is
 * initialised (before the application is made). It hands each event of the
 * UI queues to the active display:
 *   {0, kind, key, char}  a key: kinds 0-2 pressed, released, repeated,
 *                         3 clicked (just before the release), with the
 *                         platform's key number;
 *   {1, kind, x, y}       a pointer event: none is offered here;
 *   {2, component, kind, code, p1..p4, type, handler}
 *                         a toolkit event: to the active display, or
 *                         without one only a deferred call runs;
 *   {3, type, name, ...}  this package's own events; name is the key of
 *                         their objects in the table of names;
 *   {4}                   the pending repaint;  {5} the serial calls;
 *   {6, w, h}             the screen's size changed (it is read again);
 *   {7} / {8}             the display given back / taken.
 * Keys that come before the application's first displayable of its own has
 * been shown and painted (while nothing or the null displayable is shown)
 * are held, up to HELD_KEYS, and delivered then: a key pressed during the
 * start reaches what the user sees first, not the null displayable. They
 * go one at a time, each at a MIDP event of its own (EVENT_HELD_KEY), and
 * later keys wait behind them: as from the key queue, what a key posted
 * (a pop-up's deferred opening, a command, a serial call) is handled
 * before the next key.
 * Serial calls asked for anywhere else (another thread, a serial call, a
 * paint) come after the keys that waited in the key queue then: their
 * event is taken before keys, so it waits until that many keys have been
 * handled or the queue is empty. A serial call that asks for the next one
 * thus never keeps keys out.
 * A MIDP event the queue refuses waits in a list, and so does every later
 * one until the list is empty again: before taking the next event the
 * thread posts the list in order, then the toolkit's events its queue
 * refused.
 */
final class UiEventHandler extends UiEventThread {
    private static final int KEY = 0;
    private static final int TOOLKIT = 2;
    private static final int TOOLKIT_WORDS = 10;
    private static final int MIDP = 3;
    private static final int REPAINT = 4;
    private static final int SERIAL = 5;
    private static final int SIZE = 6;
    private static final int GIVEN = 7;
    private static final int TAKEN = 8;

    /** The most keys held before the application's first displayable (the key queue's share). */
    private static final int HELD_KEYS = 16;

    private static final Vector refused = new Vector();
    private static final Vector heldKeys = new Vector();
    private static final Hashtable names = new Hashtable();
    private static int nextName;
    /** An EVENT_HELD_KEY waits in the queues (this thread's own). */
    private static boolean heldKeyPosted;
    /** This thread is handling a key (from the queue or held). */
    private static boolean handlingKey;
    /** The keys to handle before the serial calls: those waiting when they were asked for. */
    private static int keysBeforeSerial;
    /** The serial event came out while keysBeforeSerial waited. */
    private static boolean serialWaits;

    private static final UiEventHandler handler = new UiEventHandler();

    static {
        handler.start();
    }

    private UiEventHandler() {
    }

    /** Posts the MIDP event {3, type, p1..p4}, keeping it for later when refused or when others wait. */
    static void post(int type, int p1, int p2, int p3, int p4) {
        int[] event = new int[] {type, p1, p2, p3, p4};
        synchronized (refused) {
            if (refused.isEmpty() && nPostMidpEvent(type, p1, p2, p3, p4)) {
                return;
            }
            refused.addElement(event);
        }
    }

    /** Posts the kept events in order until the queue refuses one, then the toolkit's. */
    protected void beforeNextEvent() {
        postRefused();
        JoeGUIEvent.postRefused();
    }

    private static void postRefused() {
        synchronized (refused) {
            while (!refused.isEmpty()) {
                int[] e = (int[]) refused.elementAt(0);
                if (!nPostMidpEvent(e[0], e[1], e[2], e[3], e[4])) {
                    return;
                }
                refused.removeElementAt(0);
            }
        }
    }

    /** A name for the objects of an event, taken back by its dispatch. */
    static int name(Object[] objects) {
        synchronized (names) {
            int name = ++nextName;
            names.put(new Integer(name), objects);
            return name;
        }
    }

    private static Object[] take(int name) {
        synchronized (names) {
            return (Object[]) names.remove(new Integer(name));
        }
    }

    static void setRepaintPending(boolean pending) {
        nSetRepaintPending(pending);
    }

    static void postSerialEvent() {
        keysBeforeSerial = Thread.currentThread() == handler && handlingKey ? 0 : nKeysWaiting();
        nPostSerialEvent();
    }

    protected void dispatch(int[] words, int count) {
        try {
            boolean key = words[0] == KEY || words[0] == MIDP && count >= 2 && words[1] == Display.EVENT_HELD_KEY;
            handlingKey = key;
            try {
                dispatchEvent(words, count);
            } finally {
                handlingKey = false;
            }
            if (serialWaits && words[0] == KEY) {
                keysBeforeSerial--;
            }
            runWaitingSerialCalls();
            postHeldKey(Display.active());
        } catch (Throwable e) {
            e.printStackTrace();
        }
    }

    /** The serial calls that waited for keys, once those are handled (or gone from the queue). */
    private static void runWaitingSerialCalls() {
        if (!serialWaits || keysBeforeSerial > 0 && nKeysWaiting() > 0) {
            return;
        }
        serialWaits = false;
        Display display = Display.active();
        if (display != null) {
            display.runSerialCalls();
        }
    }

    private static void dispatchEvent(int[] words, int count) {
        if (words[0] == MIDP) {
            if (count >= 2 && words[1] == Display.EVENT_HELD_KEY) {
                heldKeyPosted = false;
                releaseHeldKey(Display.active());
            } else if (count >= 3) {
                library(words[1], take(words[2]));
            }
            return;
        }
        Display display = Display.active();
        if (words[0] == TOOLKIT) {
            if (count >= TOOLKIT_WORDS) {
                toolkit(display, new JoeGUIEvent(words));
            }
            return;
        }
        if (words[0] == KEY) {
            if (count >= 3) {
                key(display, words[1], words[2]);
            }
            return;
        }
        if (display == null) {
            return;
        }
        switch (words[0]) {
        case REPAINT:
            display.paintPending();
            break;
        case SERIAL:
            serialWaits = true;
            break;
        case SIZE:
            display.screenResized();
            break;
        case GIVEN:
            display.foreground(true);
            break;
        case TAKEN:
            display.foreground(false);
            break;
        default:
            break;
        }
    }

    private static void toolkit(Display display, JoeGUIEvent e) {
        if (display != null) {
            display.toolkitEvent(e);
        } else if (e.code() == JoeGUIEvent.DEFERRED_CALL) {
            e.run();
        }
    }

    /**
     * A key for the display, held while the application has shown nothing
     * yet, and behind the held keys while any wait.
     */
    private static void key(Display display, int kind, int number) {
        boolean shows = display != null && display.showsApplication();
        if (shows && heldKeys.isEmpty()) {
            display.key(kind, number);
        } else if (shows || heldKeys.size() < HELD_KEYS) {
            heldKeys.addElement(new int[] {kind, number});
        }
    }

    /**
     * A display has painted the application's first displayable: the held
     * keys' turns start after the event in hand, or, when another thread
     * painted, after the serial-call event this posts to wake the thread.
     */
    static void applicationPainted() {
        if (Thread.currentThread() != handler && !heldKeys.isEmpty()) {
            postSerialEvent();
        }
    }

    /**
     * Once the display shows the application, the next held key's event,
     * unless one waits: it comes out after every toolkit and MIDP event
     * posted so far.
     */
    private static void postHeldKey(Display display) {
        if (heldKeyPosted || heldKeys.isEmpty() || display == null || !display.showsApplication()) {
            return;
        }
        heldKeyPosted = true;
        post(Display.EVENT_HELD_KEY, 0, 0, 0, 0);
    }

    private static void releaseHeldKey(Display display) {
        if (heldKeys.isEmpty() || display == null || !display.showsApplication()) {
            return;
        }
        int[] k = (int[]) heldKeys.elementAt(0);
        heldKeys.removeElementAt(0);
        display.key(k[0], k[1]);
    }

    /** This package's event of the type with its objects (null when the name is unknown). */
    private static void library(int type, Object[] o) {
        if (o == null) {
            return;
        }
        switch (type) {
        case Display.EVENT_SET_CURRENT:
            ((Display) o[0]).show((Displayable) o[1], (Displayable) o[2]);
            break;
        case Display.EVENT_COMMAND:
            ((Display) o[0]).fire((Command) o[1], (Displayable) o[2], (Item) o[3]);
            break;
        case Display.EVENT_OVER_DONE:
            ((Display) o[0]).overDone(((Integer) o[1]).intValue());
            break;
        case Display.EVENT_TOOLKIT_LATER:
            toolkit(Display.active(), new JoeGUIEvent((int[]) o[0]));
            break;
        default:
            break;
        }
    }

    /** Posts a MIDP event; false when the queue refused it. */
    private static native boolean nPostMidpEvent(int type, int p1, int p2, int p3, int p4);

    private static native void nSetRepaintPending(boolean pending);

    private static native void nPostSerialEvent();

    private static native void nPostLatest(int a, int b);

    private static native int nKeysWaiting();
}
