package tests.toolkit;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;

/** What the script threads of the toolkit's MIDlets wait for, never on a clock. */
final class Steps {
    private Steps() {
    }

    /** Shows d and waits until it is shown and painted. */
    static void show(Display display, Displayable d) {
        display.setCurrent(d);
        shown(display, d);
    }

    /** Waits until d is shown (by the script's keys or a request) and painted. */
    static void shown(Display display, Displayable d) {
        while (!d.isShown()) {
            Thread.yield();
        }
        painted(display);
    }

    /** Waits for the pending paint: a serial call runs after it. */
    static void painted(Display display) {
        serially(display, null);
    }

    /**
     * Prints the line (null: none) in a serial call, after the pending
     * paint and on the event thread, where paints run: no paint (a
     * ticker's step) runs while the line is printed and its shot taken.
     */
    static void serially(Display display, final String line) {
        final Object done = new Object();
        final boolean[] ran = new boolean[1];
        display.callSerially(new Runnable() {
            public void run() {
                if (line != null) {
                    System.out.println(line);
                }
                synchronized (done) {
                    ran[0] = true;
                    done.notifyAll();
                }
            }
        });
        synchronized (done) {
            while (!ran[0]) {
                try {
                    done.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }
}
