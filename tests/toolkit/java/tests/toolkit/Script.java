package tests.toolkit;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.midlet.MIDlet;

/**
 * A MIDlet whose script thread runs steps, printing the marker lines at
 * which midprun posts keys and takes shots. It waits for what the keys
 * cause (signals from listeners) and for the paint pass (Steps), never on
 * a clock.
 */
abstract class Script extends MIDlet implements Runnable {
    Display display;
    private final Object lock = new Object();
    private int signals;

    protected void startApp() {
        if (display == null) {
            display = Display.getDisplay(this);
            new Thread(this).start();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public final void run() {
        try {
            steps();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    /** The script. */
    abstract void steps() throws InterruptedException;

    /** Counts one signal from a listener. */
    final void signal() {
        synchronized (lock) {
            signals++;
            lock.notifyAll();
        }
    }

    /**
     * Waits until n signals have come in all, then for the paint that the
     * keys before them asked for: it is the event thread's last, and a
     * screen the script shows next would otherwise take its turn whenever
     * this thread gets in first.
     */
    final void await(int n) throws InterruptedException {
        synchronized (lock) {
            while (signals < n) {
                lock.wait();
            }
        }
        painted();
    }

    /** Shows d and waits until it is shown and painted. */
    final void show(Displayable d) {
        Steps.show(display, d);
    }

    /** Waits until d is shown (by the script's keys or a request) and painted. */
    final void shown(Displayable d) {
        Steps.shown(display, d);
    }

    /** Waits for the pending paint. */
    final void painted() {
        Steps.painted(display);
    }

    /** Prints a marker line, once what it shows is painted. */
    final void marker(String name) {
        Steps.serially(display, "@" + name);
    }
}
