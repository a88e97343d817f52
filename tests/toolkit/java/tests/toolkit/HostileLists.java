package tests.toolkit;

import com.vostel.joe.JoeImplicitList;
import com.vostel.joe.JoeMIDP;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;
import javax.microedition.midlet.MIDlet;

/**
 * Hostile calls on a shown List and a ChoiceGroup in a shown Form, and on
 * the public list peer directly: each prints the exception it threw or
 * that it completed; none may reach a toolkit error. After each call the
 * script waits for the paint it asked for, so the soft-key lines keep
 * their order.
 */
public class HostileLists extends MIDlet implements Runnable {
    private static Display display;

    protected void startApp() {
        new Thread(this).start();
    }

    /** The calls, off the event thread, which paints meanwhile. */
    public void run() {
        display = Display.getDisplay(this);
        List list = new List("Hostile", Choice.EXCLUSIVE, new String[] {"a", "b", "c"}, null);
        Steps.show(display, list);
        choices("list", list);
        Form f = new Form("Hostile");
        ChoiceGroup group = new ChoiceGroup("Group", Choice.MULTIPLE, new String[] {"a", "b", "c"}, null);
        f.append(group);
        Steps.show(display, f);
        choices("group", group);
        construct();
        peer();
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static void choices(final String name, final Choice c) {
        check(name + " getString(-1)", new Runnable() {
            public void run() {
                c.getString(-1);
            }
        });
        check(name + " delete(size)", new Runnable() {
            public void run() {
                c.delete(c.size());
            }
        });
        check(name + " insert(size + 1)", new Runnable() {
            public void run() {
                c.insert(c.size() + 1, "x", null);
            }
        });
        check(name + " append(null)", new Runnable() {
            public void run() {
                c.append(null, null);
            }
        });
        check(name + " set(0, null)", new Runnable() {
            public void run() {
                c.set(0, null, null);
            }
        });
        check(name + " setSelectedIndex(size)", new Runnable() {
            public void run() {
                c.setSelectedIndex(c.size(), true);
            }
        });
        check(name + " getSelectedFlags(null)", new Runnable() {
            public void run() {
                c.getSelectedFlags(null);
            }
        });
        check(name + " getSelectedFlags(short)", new Runnable() {
            public void run() {
                c.getSelectedFlags(new boolean[1]);
            }
        });
        check(name + " setSelectedFlags(short)", new Runnable() {
            public void run() {
                c.setSelectedFlags(new boolean[2]);
            }
        });
        check(name + " setFitPolicy(3)", new Runnable() {
            public void run() {
                c.setFitPolicy(3);
            }
        });
        check(name + " setFont(size)", new Runnable() {
            public void run() {
                c.setFont(c.size(), null);
            }
        });
        check(name + " 20000 characters", new Runnable() {
            public void run() {
                StringBuffer b = new StringBuffer();
                for (int i = 0; i < 20000; i++) {
                    b.append((char) ('a' + i % 26));
                }
                c.append(b.toString(), null);
                System.out.println("  length " + c.getString(c.size() - 1).length());
            }
        });
        check(name + " 200 appended, deleteAll", new Runnable() {
            public void run() {
                Image icon = Image.createImage(4, 4);
                for (int i = 0; i < 200; i++) {
                    c.append("row " + i, i % 100 == 0 ? icon : null);
                }
                System.out.println("  size " + c.size() + " selected " + c.getSelectedIndex());
                c.deleteAll();
                System.out.println("  size " + c.size() + " selected " + c.getSelectedIndex());
            }
        });
    }

    private static void construct() {
        check("List(null strings)", new Runnable() {
            public void run() {
                new List("x", Choice.IMPLICIT, null, null);
            }
        });
        check("List(null element)", new Runnable() {
            public void run() {
                new List("x", Choice.IMPLICIT, new String[] {"a", null}, null);
            }
        });
        check("List(images of another length)", new Runnable() {
            public void run() {
                new List("x", Choice.IMPLICIT, new String[] {"a"}, new Image[2]);
            }
        });
        check("List(POPUP)", new Runnable() {
            public void run() {
                new List("x", Choice.POPUP);
            }
        });
        check("ChoiceGroup(IMPLICIT)", new Runnable() {
            public void run() {
                new ChoiceGroup("x", Choice.IMPLICIT);
            }
        });
    }

    private static void peer() {
        final JoeImplicitList p = new JoeImplicitList(JoeMIDP.OWNER_LIST);
        p.insert(0);
        check("peer setItemText(1)", new Runnable() {
            public void run() {
                p.setItemText(1, "x");
            }
        });
        check("peer setItemText(0, null)", new Runnable() {
            public void run() {
                p.setItemText(0, null);
            }
        });
        check("peer setChecked(-1)", new Runnable() {
            public void run() {
                p.setChecked(-1, true);
            }
        });
        check("peer setSelected(1)", new Runnable() {
            public void run() {
                p.setSelected(1);
            }
        });
        check("peer setFitPolicy(3)", new Runnable() {
            public void run() {
                p.setFitPolicy(3);
            }
        });
        p.destroy();
        check("peer size after destroy", new Runnable() {
            public void run() {
                p.size();
            }
        });
    }

    private static void check(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": completed");
        } catch (RuntimeException e) {
            System.out.println(what + ": " + e.getClass().getName());
        }
        Steps.painted(display);
    }
}
