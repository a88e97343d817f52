package tests.toolkit;

import com.vostel.joe.JoeCheckBox;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeImplicitList;
import com.vostel.joe.JoeList;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoeRadioButton;
import java.lang.ref.WeakReference;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * The list peers used directly: the public methods' checks (each printed
 * with the exception it threw), rows, checks, the cursor and images kept
 * by the peer, then select keys on an active check-box group and implicit
 * list, whose VALUE_CHANGED events come through the real queues. The last
 * event destroys the MIDlet.
 */
public class ListPeers extends MIDlet implements JoeEventListener {
    private static final int CLICKED = 3;
    private static final int DOWN = 19;
    private static final int SELECT = 20;

    private JoeCheckBox cargo;
    private JoeImplicitList destination;
    private int events;

    protected void startApp() {
        checks();
        rows();
        cargo = new JoeCheckBox(JoeMIDP.OWNER_CHOICE_GROUP);
        destination = new JoeImplicitList(JoeMIDP.OWNER_LIST);
        fill(cargo, new String[] {"Ore", "Ice", "Fuel"});
        fill(destination, new String[] {"Mars", "Titan"});
        cargo.setListener(this);
        destination.setListener(this);
        Display.getDisplay(this).callSerially(new Runnable() {
            public void run() {
                // Select toggles the cursor row, twice; down moves to row 1.
                cargo.setState(JoeComponent.STATE_ACTIVE);
                cargo.key(CLICKED, SELECT);
                cargo.key(CLICKED, DOWN);
                cargo.key(CLICKED, SELECT);
                cargo.key(CLICKED, SELECT);
                System.out.println("cargo state " + cargo.getState() + " first checked " + cargo.getFirstChecked());
                // The implicit list tells of every select, the second with
                // old state 1 (its cursor row was unchecked by hand).
                destination.setChecked(0, false);
                for (int i = 0; i < 2; i++) {
                    destination.setState(JoeComponent.STATE_ACTIVE);
                    destination.key(CLICKED, SELECT);
                }
            }
        });
    }

    private static void fill(JoeList list, String[] texts) {
        for (int i = 0; i < texts.length; i++) {
            list.insert(i);
            list.setItemText(i, texts[i]);
        }
    }

    public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
        String name = source == cargo ? "cargo" : source == destination ? "destination" : "another peer";
        String what = code == JoeList.VALUE_CHANGED ? "value changed" : "event " + code;
        System.out.println(name + ": " + what + " " + p1 + " " + p2 + " " + p3);
        if (code == JoeList.VALUE_CHANGED && ++events == 5) {
            notifyDestroyed();
        }
    }

    private static void rows() {
        JoeRadioButton ship = new JoeRadioButton(JoeMIDP.OWNER_CHOICE_GROUP);
        fill(ship, new String[] {"Nova", "Vega", "Orion"});
        ship.setChecked(0, true);
        ship.setChecked(2, true);
        System.out.println("ship kind " + ship.getKind() + " size " + ship.size() + " checked " + ship.isChecked(0)
                + " " + ship.isChecked(2) + " first " + ship.getFirstChecked() + " cursor " + ship.getSelected());
        ship.setSelected(1);
        ship.delete(2);
        System.out.println("row 2 deleted: first " + ship.getFirstChecked() + " cursor " + ship.getSelected());
        // The rows hold their images: a collection frees none of them, and
        // the rows draw them after it.
        WeakReference[] held = giveImages(ship);
        System.gc();
        System.out.println("images held " + (held[0].get() != null) + " " + (held[1].get() != null));
        ship.setSize(120, 80);
        ship.show();
        ship.paint();
        ship.hide();
        ship.setItemImage(0, null);
        System.out.println("fit changed " + ship.setFitPolicy(JoeList.FIT_WRAP) + " "
                + ship.setFitPolicy(JoeList.FIT_WRAP) + ", policy " + ship.getFitPolicy());
        ship.setText("Ship");
        ship.setText(null);
        System.out.println("kinds " + JoeRadioButton.TYPE + " " + JoeCheckBox.TYPE + " " + JoeImplicitList.TYPE
                + ", numbers " + JoeList.getFirstNumber() + " " + JoeList.getSecondNumber());
        ship.destroy();
    }

    /** An immutable and a mutable image for rows 0 and 1, held only by the rows. */
    private static WeakReference[] giveImages(JoeList list) {
        Image icon = Image.createRGBImage(new int[144], 12, 12, false);
        Image surface = Image.createImage(6, 4);
        list.setItemImage(0, icon);
        list.setItemImage(1, surface);
        return new WeakReference[] {new WeakReference(icon), new WeakReference(surface)};
    }

    private static void checks() {
        final JoeRadioButton ship = new JoeRadioButton(JoeMIDP.OWNER_CHOICE_GROUP);
        ship.insert(0);
        check("insert at 2", new Runnable() {
            public void run() {
                ship.insert(2);
            }
        });
        check("insert at -1", new Runnable() {
            public void run() {
                ship.insert(-1);
            }
        });
        check("delete 1", new Runnable() {
            public void run() {
                ship.delete(1);
            }
        });
        check("setItemText(-1)", new Runnable() {
            public void run() {
                ship.setItemText(-1, "x");
            }
        });
        check("setItemText(0, null)", new Runnable() {
            public void run() {
                ship.setItemText(0, null);
            }
        });
        check("setItemFont(0, null)", new Runnable() {
            public void run() {
                ship.setItemFont(0, null);
            }
        });
        check("setItemImage(1)", new Runnable() {
            public void run() {
                ship.setItemImage(1, null);
            }
        });
        check("setChecked(1)", new Runnable() {
            public void run() {
                ship.setChecked(1, true);
            }
        });
        check("isChecked(-1)", new Runnable() {
            public void run() {
                ship.isChecked(-1);
            }
        });
        check("fit policy 3", new Runnable() {
            public void run() {
                ship.setFitPolicy(3);
            }
        });
        check("setSelected(1)", new Runnable() {
            public void run() {
                ship.setSelected(1);
            }
        });
        check("setSelected(-2)", new Runnable() {
            public void run() {
                ship.setSelected(-2);
            }
        });
        ship.setSelected(-1);
        System.out.println("cursor none: " + ship.getSelected());
        ship.destroy();
        check("size() destroyed", new Runnable() {
            public void run() {
                ship.size();
            }
        });
    }

    private static void check(String what, Runnable r) {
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
