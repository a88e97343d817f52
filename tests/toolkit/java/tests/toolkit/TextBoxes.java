package tests.toolkit;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.midlet.MIDlet;

/**
 * TextBox screens drawn by the toolkit and edited on the device, driven by
 * midprun's steps at the marker lines this script thread prints. Each
 * phase's keys end with the left soft key's "Show", whose command prints
 * the content; the script waits for it, never on a clock.
 *
 *   plain     "ace" in its frame; select opens the editor, three rights
 *             reach the end, 2 2 gives "B", 3 "D", "OK" writes back;
 *   password  the same box masked: stars;
 *   numeric   NUMERIC ignores the star, the pound and the mode key;
 *   full      capacity 5 refuses a sixth character;
 *   fixed     UNEDITABLE: select makes the box active without an editor
 *             (no "OK" soft-key line), keys change nothing, select again
 *             gives the soft keys back;
 *   replaced  setString while shown repaints the box.
 */
public class TextBoxes extends MIDlet implements Runnable, CommandListener {
    private final Object lock = new Object();
    private int signals;
    private Display display;
    private final Command show = new Command("Show", Command.SCREEN, 1);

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
            TextBox plain = box("Edit", "ace", 12, TextField.ANY);
            show(plain);
            System.out.println("@plain");
            mark("type", 1);
            plain.setConstraints(TextField.ANY | TextField.PASSWORD);
            painted();
            System.out.println("@password");
            show(box("Number", "12", 10, TextField.NUMERIC));
            mark("numeric", 2);
            show(box("Full", "abcd", 5, TextField.ANY));
            mark("full", 3);
            TextBox fixed = box("Fixed", "ro", 10, TextField.ANY | TextField.UNEDITABLE);
            show(fixed);
            mark("fixed", 4);
            fixed.setString("replaced");
            painted();
            System.out.println("@replaced");
            System.out.println("capacity " + new TextBox(null, null, 1000, TextField.ANY).getMaxSize());
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    private TextBox box(String title, String text, int maxSize, int constraints) {
        TextBox t = new TextBox(title, text, maxSize, constraints);
        t.addCommand(show);
        t.setCommandListener(this);
        return t;
    }

    public void commandAction(Command c, Displayable d) {
        TextBox t = (TextBox) d;
        System.out.println(t.getTitle() + " \"" + t.getString() + "\" size " + t.size() + " caret "
                + t.getCaretPosition());
        synchronized (lock) {
            signals++;
            lock.notifyAll();
        }
    }

    /** Prints the marker of a phase's keys and waits for its n-th command. */
    private void mark(String name, int n) {
        System.out.println("@" + name);
        synchronized (lock) {
            while (signals < n) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
        painted();
    }

    private void show(Displayable d) {
        Steps.show(display, d);
    }

    private void painted() {
        Steps.painted(display);
    }
}
