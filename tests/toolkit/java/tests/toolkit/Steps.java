package tests.toolkit;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.midlet.MIDlet;

/**
 * A MIDlet whose script thread runs steps, printing the marker lines at
 * which midprun posts keys and takes shots. It waits for what the keys
 * cause (signals from listeners) and for the paint pass (a serial call
 * runs after the pending repaint), never on a clock.
 */
abstract class Steps extends MIDlet implements Runnable {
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

    /** Waits until n signals have come in all. */
    final void await(int n) throws InterruptedException {
        synchronized (lock) {
            while (signals < n) {
                lock.wait();
            }
        }
    }

    /** Shows d and waits until it is shown and painted. */
    final void show(Displayable d) throws InterruptedException {
        display.setCurrent(d);
        shown(d);
    }

    /** Waits until d is shown (by the script's keys or a request) and painted. */
    final void shown(Displayable d) throws InterruptedException {
        while (!d.isShown()) {
            Thread.yield();
        }
        painted();
    }

    /** Waits for the pending paint: a serial call runs after it. */
    final void painted() throws InterruptedException {
        serially(null);
    }

    /**
     * Prints the line (null: none) in a serial call, after the pending
     * paint and on the event thread, where paints run: no paint (a
     * ticker's step) runs while the line is printed and its shot taken.
     */
    private void serially(final String line) throws InterruptedException {
        final boolean[] ran = new boolean[1];
        display.callSerially(new Runnable() {
            public void run() {
                if (line != null) {
                    System.out.println(line);
                }
                synchronized (ran) {
                    ran[0] = true;
                    ran.notifyAll();
                }
            }
        });
        synchronized (ran) {
            while (!ran[0]) {
                ran.wait();
            }
        }
    }

    /** Prints a marker line, once what it shows is painted. */
    final void marker(String name) throws InterruptedException {
        serially("@" + name);
    }
}
