package tests.toolkit;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

/**
 * The command menu behind the left soft key, driven by midprun's steps at
 * the marker lines this script thread prints. The script waits for the
 * form to stop being shown (the menu's first paint) and for the commands
 * the keys fire, never on a clock.
 *
 *   menu1    a Form with Back and four commands (long labels): the left
 *            soft key opens the menu of the four; digit 3 fires the third;
 *   menu2    down, down, up and select fire the second;
 *   menu3    addCommand while the menu is open closes it, no command;
 *   menu5    a focused hyperlink's two commands join the menu; "Back"
 *            (the left soft key) leaves it without a command;
 *   menu6    the item command's digit fires it to the item's listener;
 *   canvas   a full-screen Canvas with three commands: the menu adds
 *            "<< Close >>" first; digit 1 closes it, hideNotify and
 *            showNotify around it.
 */
public class Menus extends MIDlet implements Runnable, CommandListener, ItemCommandListener {
    private final Object lock = new Object();
    private String fired;
    private Display display;

    protected void startApp() {
        display = Display.getDisplay(this);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        synchronized (lock) {
            fired = c.getLabel();
            lock.notifyAll();
        }
    }

    public void commandAction(Command c, Item item) {
        System.out.println("item command " + c.getLabel() + " of " + item.getLabel());
        synchronized (lock) {
            fired = c.getLabel();
            lock.notifyAll();
        }
    }

    public void run() {
        try {
            form();
            canvas();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    private void form() {
        Form f = new Form("Menus");
        f.addCommand(new Command("Back", Command.BACK, 1));
        f.addCommand(new Command("One", "First command", Command.SCREEN, 1));
        f.addCommand(new Command("Two", "Second command", Command.SCREEN, 2));
        f.addCommand(new Command("Three", "Third command", Command.SCREEN, 3));
        f.addCommand(new Command("Four", "Fourth command", Command.SCREEN, 4));
        f.setCommandListener(this);
        display.setCurrent(f);
        waitShown(f, true);
        System.out.println("@open1");
        waitShown(f, false);
        System.out.println("@menu1");
        awaitCommand();
        waitShown(f, true);
        System.out.println("@open2");
        waitShown(f, false);
        System.out.println("@menu2");
        awaitCommand();
        waitShown(f, true);
        System.out.println("@open3");
        waitShown(f, false);
        f.addCommand(new Command("Five", Command.SCREEN, 5));
        waitShown(f, true);
        System.out.println("closed by addCommand, shown " + f.isShown());
        StringItem link = new StringItem("Link", "here", Item.HYPERLINK);
        link.addCommand(new Command("Open", Command.ITEM, 1));
        link.addCommand(new Command("Save", Command.ITEM, 2));
        link.setItemCommandListener(this);
        f.append(link);
        System.out.println("@open5");
        waitShown(f, false);
        System.out.println("@menu5");
        waitShown(f, true);
        System.out.println("@open6");
        waitShown(f, false);
        System.out.println("@menu6");
        awaitCommand();
        waitShown(f, true);
    }

    private void canvas() {
        Probe c = new Probe();
        c.setFullScreenMode(true);
        c.addCommand(new Command("Red", Command.SCREEN, 1));
        c.addCommand(new Command("Green", Command.SCREEN, 2));
        c.addCommand(new Command("Blue", Command.SCREEN, 3));
        c.setCommandListener(this);
        display.setCurrent(c);
        c.await(1, 0);
        System.out.println("@open4");
        c.await(1, 1);
        System.out.println("@canvas");
        c.await(2, 1);
        // showNotify comes inside the close, before the canvas's soft keys
        // are applied again: the run ends only after that event.
        Steps.painted(display);
        System.out.println("closed, shown " + c.isShown());
    }

    private void awaitCommand() {
        synchronized (lock) {
            while (fired == null) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
            fired = null;
        }
    }

    private static void waitShown(Displayable d, boolean shown) {
        while (d.isShown() != shown) {
            Thread.yield();
        }
    }

    /** A grey canvas that tells and counts its notifications. */
    static final class Probe extends Canvas {
        private int shows;
        private int hides;

        protected void paint(Graphics g) {
            g.setColor(0x808080);
            g.fillRect(0, 0, getWidth(), getHeight());
        }

        protected synchronized void showNotify() {
            System.out.println("showNotify");
            shows++;
            notifyAll();
        }

        protected synchronized void hideNotify() {
            System.out.println("hideNotify");
            hides++;
            notifyAll();
        }

        /** Waits until it was shown and hidden that often. */
        synchronized void await(int shown, int hidden) {
            while (shows < shown || hides < hidden) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }
}
