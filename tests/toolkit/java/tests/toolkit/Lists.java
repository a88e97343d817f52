package tests.toolkit;

import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.List;
import javax.microedition.midlet.MIDlet;

/**
 * List screens drawn by the toolkit and driven by midprun's keys at the
 * marker lines this script thread prints; it waits for the commands the
 * keys fire and for the paint pass (a serial call runs after it), never on
 * a clock. Keys go in order, so a command a key should not fire would print
 * before the one the script waits for.
 *
 *   i0       an IMPLICIT list of 12 rows (two icons, a row wrapped over
 *            two lines); DOWN three times and SELECT fire the select
 *            command on row 3;
 *   i1       the cursor on row 3; without a select command SELECT fires
 *            nothing, the left soft key's "Next" tells the script;
 *   x0       an EXCLUSIVE list: DOWN, SELECT move its selection;
 *   m0       a MULTIPLE list: SELECT, DOWN, DOWN, SELECT toggle two rows;
 *   c1..c5   the IMPLICIT list shown again: insert(0), delete of the
 *            selected row, set, TEXT_WRAP_OFF and setFont each repaint.
 */
public class Lists extends MIDlet implements Runnable, CommandListener {
    private final Object lock = new Object();
    private int signals;
    private Display display;
    private final Command next = new Command("Next", Command.SCREEN, 1);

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
            List planets = implicit();
            exclusive();
            multiple();
            changes(planets);
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    public void commandAction(Command c, Displayable d) {
        List l = (List) d;
        String name = c == List.SELECT_COMMAND ? "Select" : c.getLabel();
        System.out.println("commandAction " + name + " " + l.getSelectedIndex());
        synchronized (lock) {
            signals++;
            lock.notifyAll();
        }
    }

    /**
     * Waits until n commands have come in all, then for the paint that the
     * keys before them asked for: it is the event thread's last, and the
     * list the script shows next would otherwise take its turn whenever
     * this thread gets in first.
     */
    private void await(int n) {
        synchronized (lock) {
            while (signals < n) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
        Steps.painted(display);
    }

    /** A 12 x 12 icon of one colour with a black frame. */
    static Image icon(int rgb) {
        int[] pixels = new int[144];
        for (int i = 0; i < 144; i++) {
            int x = i % 12;
            int y = i / 12;
            pixels[i] = x == 0 || y == 0 || x == 11 || y == 11 ? 0xFF000000 : 0xFF000000 | rgb;
        }
        return Image.createRGBImage(pixels, 12, 12, false);
    }

    private static void flags(List l) {
        boolean[] f = new boolean[l.size()];
        int n = l.getSelectedFlags(f);
        StringBuffer b = new StringBuffer("getSelectedFlags " + n);
        for (int i = 0; i < f.length; i++) {
            b.append(f[i] ? " 1" : " 0");
        }
        System.out.println(b.toString());
    }

    private List implicit() {
        String[] names = {"Mercury", "Venus", "Earth", "Mars", "Jupiter",
            "Saturn, the ringed giant of the outer system", "Uranus", "Neptune", "Pluto", "Ceres", "Eris",
            "Sedna"};
        Image[] icons = new Image[names.length];
        icons[1] = icon(0xFF8000);
        icons[3] = icon(0xFF0000);
        List l = new List("Planets", Choice.IMPLICIT, names, icons);
        l.setFitPolicy(Choice.TEXT_WRAP_ON);
        l.addCommand(next);
        l.setCommandListener(this);
        Steps.show(display, l);
        System.out.println("size " + l.size() + " getSelectedIndex " + l.getSelectedIndex());
        System.out.println("@i0");
        await(1);
        System.out.println("getSelectedIndex " + l.getSelectedIndex());
        l.setSelectCommand(null);
        Steps.painted(display);
        System.out.println("@i1");
        await(2);
        return l;
    }

    private void exclusive() {
        List l = new List("Ship", Choice.EXCLUSIVE, new String[] {"Arrow", "Comet", "Nova"}, null);
        l.addCommand(next);
        l.setCommandListener(this);
        Steps.show(display, l);
        System.out.println("exclusive getSelectedIndex " + l.getSelectedIndex());
        System.out.println("@x0");
        await(3);
        System.out.println("exclusive isSelected 0 " + l.isSelected(0) + " 1 " + l.isSelected(1));
    }

    private void multiple() {
        List l = new List("Cargo", Choice.MULTIPLE, new String[] {"Ore", "Ice", "Fuel"}, null);
        l.addCommand(next);
        l.setCommandListener(this);
        Steps.show(display, l);
        flags(l);
        System.out.println("@m0");
        await(4);
        flags(l);
    }

    private void changes(List l) {
        Steps.show(display, l);
        l.insert(0, "Vulcan", icon(0x00FF00));
        Steps.painted(display);
        System.out.println("insert: size " + l.size() + " getSelectedIndex " + l.getSelectedIndex());
        System.out.println("@c1");
        l.delete(l.getSelectedIndex());
        Steps.painted(display);
        System.out.println("delete: size " + l.size() + " getSelectedIndex " + l.getSelectedIndex() + " "
                + l.getString(l.getSelectedIndex()));
        System.out.println("@c2");
        l.set(1, "Hermes", icon(0x0000FF));
        Steps.painted(display);
        System.out.println("set: " + l.getString(1) + " image " + (l.getImage(1) != null));
        System.out.println("@c3");
        l.setFitPolicy(Choice.TEXT_WRAP_OFF);
        Steps.painted(display);
        System.out.println("fit " + l.getFitPolicy());
        System.out.println("@c4");
        Font big = Font.getFont(Font.FACE_SYSTEM, Font.STYLE_UNDERLINED, Font.SIZE_LARGE);
        l.setFont(2, big);
        Steps.painted(display);
        System.out.println("font " + (l.getFont(2) == big) + " " + (l.getFont(3) == Font.getDefaultFont()));
        System.out.println("@c5");
    }
}
