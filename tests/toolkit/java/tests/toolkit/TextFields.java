package tests.toolkit;

import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoeTextBox;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * TextFields in a Form edited on the device, then hostile calls on shown
 * text screens, driven by midprun's steps at the marker lines this script
 * thread prints; it waits for the item state listener, never on a clock.
 *
 *   before   two fields, "pilot" and a masked NUMERIC "12", none focused;
 *            the script focuses the first (down), opens its editor (select:
 *            the "OK" and "A" soft-key lines), moves past "pilot", types
 *            "A", moves down inside the editor (the focus stays) and
 *            writes back with "OK": the listener's line, the form's
 *            command back on the soft keys;
 *   after    the field focused with its new text;
 *   hostile  every hostile call prints its exception or "no exception";
 *            none reaches a toolkit error.
 */
public class TextFields extends MIDlet implements Runnable, ItemStateListener {
    private final Object lock = new Object();
    private int changes;
    private Display display;

    protected void startApp() {
        display = Display.getDisplay(this);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            edit();
            hostileFields();
            hostileBox();
            hostilePeer();
            many();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    public void itemStateChanged(Item item) {
        TextField t = (TextField) item;
        System.out.println("state " + t.getLabel() + " \"" + t.getString() + "\" caret " + t.getCaretPosition());
        synchronized (lock) {
            changes++;
            lock.notifyAll();
        }
    }

    private void edit() throws InterruptedException {
        Form f = new Form("Fields");
        f.append(new TextField("Name", "pilot", 16, TextField.ANY));
        f.append(new TextField("Pin", "12", 8, TextField.NUMERIC | TextField.PASSWORD));
        f.addCommand(new Command("Show", Command.SCREEN, 1));
        f.setItemStateListener(this);
        Steps.show(display, f);
        System.out.println("@before");
        synchronized (lock) {
            while (changes < 1) {
                lock.wait();
            }
        }
        Steps.painted(display);
        System.out.println("@after");
    }

    private void hostileFields() {
        Form f = new Form(null);
        final TextField t = new TextField(null, "abc", 10, TextField.ANY);
        f.append(t);
        Steps.show(display, f);
        final char[] data = new char[4];
        PeerEvents.check("setString 100000", new Runnable() {
            public void run() {
                t.setString(new String(new char[100000]));
            }
        });
        PeerEvents.check("insert at -5", new Runnable() {
            public void run() {
                t.insert("<", -5);
            }
        });
        PeerEvents.check("insert at 99", new Runnable() {
            public void run() {
                t.insert(">", 99);
            }
        });
        PeerEvents.check("setChars -1", new Runnable() {
            public void run() {
                t.setChars(data, -1, 2);
            }
        });
        PeerEvents.check("setChars past the end", new Runnable() {
            public void run() {
                t.setChars(data, 3, 2);
            }
        });
        PeerEvents.check("setConstraints 7", new Runnable() {
            public void run() {
                t.setConstraints(7);
            }
        });
        PeerEvents.check("setMaxSize 0", new Runnable() {
            public void run() {
                t.setMaxSize(0);
            }
        });
        PeerEvents.check("setMaxSize MAX_VALUE", new Runnable() {
            public void run() {
                System.out.println("capacity " + t.setMaxSize(Integer.MAX_VALUE));
            }
        });
        PeerEvents.check("null label", new Runnable() {
            public void run() {
                t.setLabel(null);
            }
        });
        System.out.println("field \"" + t.getString() + "\" size " + t.size() + " caret " + t.getCaretPosition());
    }

    private void hostileBox() {
        final TextBox b = new TextBox(null, "12", 5, TextField.DECIMAL);
        Steps.show(display, b);
        PeerEvents.check("null title", new Runnable() {
            public void run() {
                b.setTitle(null);
            }
        });
        PeerEvents.check("decimal refuses two points", new Runnable() {
            public void run() {
                b.setString("1.2.3");
            }
        });
        PeerEvents.check("delete past the end", new Runnable() {
            public void run() {
                b.delete(1, 5);
            }
        });
        PeerEvents.check("setMaxSize cuts", new Runnable() {
            public void run() {
                b.setMaxSize(1);
            }
        });
        System.out.println("box \"" + b.getString() + "\" max " + b.getMaxSize());
    }

    private void hostilePeer() {
        final JoeTextBox p = new JoeTextBox(JoeMIDP.OWNER_TEXT_FIELD);
        p.setCapacity(4);
        PeerEvents.check("peer setString past the maximum", new Runnable() {
            public void run() {
                p.setString("12345");
            }
        });
        PeerEvents.check("peer insert null", new Runnable() {
            public void run() {
                p.insert(null, 0);
            }
        });
        PeerEvents.check("peer insert at 9", new Runnable() {
            public void run() {
                p.insert("x", 9);
            }
        });
        PeerEvents.check("peer delete -1", new Runnable() {
            public void run() {
                p.delete(-1, 1);
            }
        });
        PeerEvents.check("peer mode 6", new Runnable() {
            public void run() {
                p.setMode(6);
            }
        });
        PeerEvents.check("peer capitals 3", new Runnable() {
            public void run() {
                p.setCapitals(3);
            }
        });
        PeerEvents.check("peer capacity -2", new Runnable() {
            public void run() {
                p.setCapacity(-2);
            }
        });
        PeerEvents.check("peer accepts null", new Runnable() {
            public void run() {
                p.accepts(null, 0);
            }
        });
        p.setModeText(null);
        p.setHeading(null);
        p.setString(null);
        System.out.println("peer \"" + p.getString() + "\" size " + p.size() + " capacity " + p.getCapacity());
        p.destroy();
        PeerEvents.check("destroyed peer", new Runnable() {
            public void run() {
                p.setString("x");
            }
        });
    }

    private void many() {
        Form f = new Form("Many");
        Steps.show(display, f);
        for (int i = 0; i < 2000; i++) {
            f.append(new TextField(null, String.valueOf(i), 8, TextField.NUMERIC));
        }
        Steps.painted(display);
        System.out.println("appended " + f.size());
        f.deleteAll();
        Steps.painted(display);
        System.out.println("deleted, " + f.size() + " left");
    }
}
