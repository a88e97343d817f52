package tests.toolkit;

import com.vostel.joe.AbstractJoeGUIEvent;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeContainer;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeMIDP;
import java.lang.ref.WeakReference;
import javax.microedition.lcdui.Display;
import javax.microedition.midlet.MIDlet;

/**
 * Container peers used directly, their events through the real queues:
 * the public methods' checks (each printed with the exception it threw),
 * the container's children and focus, states 3 then 1 giving "activated"
 * and "deactivated", and an event whose peer was collected before it
 * came, which is dropped. The last event destroys the MIDlet.
 */
public class PeerEvents extends MIDlet implements JoeEventListener {
    private Display display;
    private JoeContainer live;
    private WeakReference lost;

    protected void startApp() {
        display = Display.getDisplay(this);
        checks();
        live = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        live.setListener(this);
        // Inside one serial call the events wait in the queue: the lost
        // peer's comes first, after its peer was collected.
        display.callSerially(new Runnable() {
            public void run() {
                lost = new WeakReference(lostPeer());
                System.gc();
                System.out.println("lost peer collected " + (lost.get() == null));
                // Registrations of collected peers are swept as others
                // come; the live peer's stays.
                dropPeers(40);
                System.gc();
                dropPeers(40);
                live.setState(JoeComponent.STATE_ACTIVE);
                live.setState(JoeComponent.STATE_NORMAL);
            }
        });
    }

    private static void dropPeers(int count) {
        for (int i = 0; i < count; i++) {
            new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        }
    }

    /** A peer that is active and dropped: its activation event waits. */
    private JoeContainer lostPeer() {
        JoeContainer p = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        p.setListener(this);
        p.setState(JoeComponent.STATE_ACTIVE);
        return p;
    }

    public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
        String name = code == AbstractJoeGUIEvent.ACTIVATED ? "activated"
                : code == AbstractJoeGUIEvent.DEACTIVATED ? "deactivated" : "event " + code;
        System.out.println((source == live ? "" : "another peer: ") + name);
        if (code == AbstractJoeGUIEvent.DEACTIVATED) {
            notifyDestroyed();
        }
    }

    private static void checks() {
        final JoeContainer box = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        final JoeContainer a = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        final JoeContainer b = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        final JoeContainer c = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        check("setSize(-1, 5)", new Runnable() {
            public void run() {
                box.setSize(-1, 5);
            }
        });
        check("setState(4)", new Runnable() {
            public void run() {
                box.setState(4);
            }
        });
        check("setHorizontalAlignment(3)", new Runnable() {
            public void run() {
                box.setHorizontalAlignment(3);
            }
        });
        check("key type 4", new Runnable() {
            public void run() {
                box.key(4, 20);
            }
        });
        check("getPreferredHeight(-1)", new Runnable() {
            public void run() {
                box.getPreferredHeight(-1);
            }
        });
        check("setFont(null)", new Runnable() {
            public void run() {
                box.setFont(null);
            }
        });
        check("default 6", new Runnable() {
            public void run() {
                JoeComponent.getDefaultValue(6);
            }
        });
        check("input mode 2", new Runnable() {
            public void run() {
                JoeComponent.setInputMode(2);
            }
        });
        box.setSize(40, 30);
        box.setLocation(3, 4);
        System.out.println("box " + box.getX() + "," + box.getY() + " " + box.getWidth() + "x" + box.getHeight()
                + " kind " + box.getKind() + " state " + box.getState());

        box.insert(0, a);
        box.insert(1, c);
        box.setFocus(1);
        box.insert(1, b);
        System.out.println("children " + box.count() + ", focus " + box.getFocus() + ", b at " + box.indexOf(b)
                + ", c state " + c.getState());
        check("insert a again", new Runnable() {
            public void run() {
                box.insert(0, a);
            }
        });
        check("insert box into a", new Runnable() {
            public void run() {
                a.insert(0, box);
            }
        });
        check("insert box into itself", new Runnable() {
            public void run() {
                box.insert(0, box);
            }
        });
        check("insert at 4", new Runnable() {
            public void run() {
                box.insert(4, new JoeContainer(JoeMIDP.OWNER_FORM_BODY));
            }
        });
        check("remove 3", new Runnable() {
            public void run() {
                box.remove(3);
            }
        });
        check("focus 3", new Runnable() {
            public void run() {
                box.setFocus(3);
            }
        });
        box.remove(2);
        System.out.println("focused child removed: focus " + box.getFocus() + ", c parent "
                + (c.getParent() == null ? "none" : "box") + ", c state " + c.getState());
        b.destroy();
        System.out.println("b destroyed: children " + box.count() + ", b parent "
                + (b.getParent() == null ? "none" : "box"));
        check("b.getState()", new Runnable() {
            public void run() {
                b.getState();
            }
        });
        check("insert b", new Runnable() {
            public void run() {
                box.insert(0, b);
            }
        });
        box.destroy();
        System.out.println("box destroyed: a parent " + (a.getParent() == null ? "none" : "box"));
        a.insert(0, c);
        System.out.println("c moved to a: " + a.count());
    }

    /** Runs r and prints what with the exception it threw, or none. */
    static void check(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (RuntimeException e) {
            System.out.println(what + ": " + e.getClass().getName());
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
