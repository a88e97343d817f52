package tests.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A canvas that prints each key it gets, for midprun's queued step posts:
 * it prints the marker "@keys" when first painted and "P code" / "R code"
 * for each press and release; after CLICKS releases it prints "done" and
 * ends.
 * POUND instead prints the marker "@stuck" and holds the event thread in
 * keyPressed while another thread ends the application, so the keys posted
 * at that marker fill the key queue and the rest never get in.
 */
public class QueuedKeys extends MIDlet {
    private static final int CLICKS = 40;

    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Keys());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private class Keys extends Canvas implements Runnable {
        private int releases;
        private boolean painted;

        /** The marker after the first paint: keys before it would wait in the display's short list of held keys. */
        protected void paint(Graphics g) {
            if (!painted) {
                painted = true;
                System.out.println("@keys");
            }
        }

        protected void keyPressed(int keyCode) {
            System.out.println("P " + keyCode);
            if (keyCode != KEY_POUND) {
                return;
            }
            System.out.println("@stuck");
            new Thread(this).start();
            synchronized (this) {
                while (true) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }

        protected void keyReleased(int keyCode) {
            System.out.println("R " + keyCode);
            if (++releases == CLICKS) {
                System.out.println("done");
                notifyDestroyed();
            }
        }

        public void run() {
            notifyDestroyed();
        }
    }
}
