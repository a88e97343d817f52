package tests.vmhost.app;

import javax.microedition.midlet.MIDlet;

import tests.vmhost.KeyEvents;
import tests.vmhost.KeyListener;
import tests.vmhost.TestDevice;

/**
 * Prints every key event as "keypaint KIND CODE" and paints the screen: white,
 * a 20 x 20 block at (4 + 23 d, 4) in colour d of its table for each digit
 * d pressed so far, one at (4 + 23 (k - 21), 28) in blue, yellow or cyan once
 * the left soft key (k 21), the right one (22) or back (23) was pressed, and
 * a green strip over the bottom 4 rows of the current rectangle. Soft keys are labelled "Back" and "Next"; pound switches full
 * screen on and off (then the screen is painted again), star gives the soft
 * keys back their device labels. A resume paints nothing: the screen is
 * the window's to restore.
 */
public class KeyPaint extends MIDlet implements KeyListener {
    private static final int[] COLOURS = {0x000000, 0xff0000, 0x00ff00, 0x0000ff, 0xffff00, 0xff00ff, 0x00ffff,
                                          0x800000, 0x008000, 0x000080};
    private static final int[] SOFT_COLOURS = {0x0000ff, 0xffff00, 0x00ffff};
    private static final int SOFT_LEFT = 21;
    private static final int STAR = 10;
    private static final int POUND = 11;
    private final boolean[] pressed = new boolean[SOFT_LEFT + SOFT_COLOURS.length];
    private boolean started;
    private boolean fullScreen;

    protected void startApp() {
        if (started) {
            return;
        }
        started = true;
        // The event queues exist before the first picture, so a key sent
        // once that picture shows is queued, never dropped.
        KeyEvents events = new KeyEvents(this);
        TestDevice.setLabel(1, "Back");
        TestDevice.setLabel(2, "Next");
        TestDevice.paintLabels();
        paint();
        events.start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public synchronized void keyEvent(int kind, int code) {
        System.out.println("keypaint " + kind + " " + code);
        // Out to the trace at once: a check reads a key's lines before its next step.
        System.out.flush();
        if (kind != 0) {
            return;
        }
        if (code >= 0 && code <= 9 || code >= SOFT_LEFT && code < pressed.length) {
            pressed[code] = true;
            block(code);
        } else if (code == POUND) {
            fullScreen = !fullScreen;
            TestDevice.setFullScreen(fullScreen);
            paint();
        } else if (code == STAR) {
            TestDevice.resetLabels();
            TestDevice.paintLabels();
        }
    }

    private void paint() {
        int width = TestDevice.screenWidth();
        int height = TestDevice.screenHeight();
        TestDevice.fillRect(0xffffff, 0, 0, width, height);
        for (int k = 0; k < pressed.length; ++k) {
            if (pressed[k]) {
                block(k);
            }
        }
        TestDevice.fillRect(0x008000, 0, height - 4, width, 4);
    }

    private static void block(int k) {
        if (k < COLOURS.length) {
            TestDevice.fillRect(COLOURS[k], 4 + 23 * k, 4, 20, 20);
        } else {
            TestDevice.fillRect(SOFT_COLOURS[k - SOFT_LEFT], 4 + 23 * (k - SOFT_LEFT), 28, 20, 20);
        }
    }
}
