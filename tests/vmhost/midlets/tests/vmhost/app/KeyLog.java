package tests.vmhost.app;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A canvas that prints each key it gets as "keylog P|R|H CODE" (pressed,
 * released, repeated), taking the milliseconds of the JAD's "KeyLog-Delay"
 * (none without it) in every keyPressed, as a game's slow handler would.
 * Its first paint prints "keylog shown". Every line goes to the trace at
 * once.
 */
public class KeyLog extends MIDlet {
    private LogCanvas canvas;

    protected void startApp() {
        if (canvas != null) {
            return;
        }
        String delay = getAppProperty("KeyLog-Delay");
        canvas = new LogCanvas(delay == null ? 0 : Integer.parseInt(delay));
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    static void log(String line) {
        System.out.println("keylog " + line);
        System.out.flush();
    }

    private static final class LogCanvas extends Canvas {
        private final int delay;
        private boolean painted;

        LogCanvas(int delay) {
            this.delay = delay;
        }

        protected void paint(Graphics g) {
            g.setColor(0xffffff);
            g.fillRect(0, 0, getWidth(), getHeight());
            if (!painted) {
                painted = true;
                log("shown");
            }
        }

        protected void keyPressed(int keyCode) {
            log("P " + keyCode);
            if (delay > 0) {
                try {
                    Thread.sleep(delay);
                } catch (InterruptedException e) {
                    log("interrupted");
                }
            }
        }

        protected void keyReleased(int keyCode) {
            log("R " + keyCode);
        }

        protected void keyRepeated(int keyCode) {
            log("H " + keyCode);
        }
    }
}
