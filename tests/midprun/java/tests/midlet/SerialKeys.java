package tests.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A canvas animated by serial calls that each ask for the next, the way
 * games drive their frames, while keys wait: at its first paint it prints
 * the marker "@keys" (midprun posts a press, click and release there) and
 * asks for the first serial call. The keys must come in before the second
 * call, so the first call after the release prints
 * "serial call N after the key" and ends; if LIMIT calls keep the keys out
 * it prints "keys kept out by LIMIT serial calls" and ends.
 */
public class SerialKeys extends MIDlet {
    private static final int LIMIT = 500;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Frames(Display.getDisplay(this)));
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private class Frames extends Canvas implements Runnable {
        private final Display display;
        private boolean painted;
        private boolean released;
        private int calls;

        Frames(Display display) {
            this.display = display;
        }

        protected void paint(Graphics g) {
            if (!painted) {
                painted = true;
                System.out.println("@keys");
                display.callSerially(this);
            }
        }

        protected void keyPressed(int keyCode) {
            System.out.println("P " + keyCode);
        }

        protected void keyReleased(int keyCode) {
            System.out.println("R " + keyCode);
            released = true;
        }

        public void run() {
            calls++;
            if (released) {
                System.out.println("serial call " + calls + " after the key");
                notifyDestroyed();
            } else if (calls == LIMIT) {
                System.out.println("keys kept out by " + LIMIT + " serial calls");
                notifyDestroyed();
            } else {
                display.callSerially(this);
            }
        }
    }
}
