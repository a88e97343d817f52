package tests.vmhost.app;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * The sizes a canvas is told, printed as "sizelog WHAT WIDTH HEIGHT": at
 * construction ("new", before the MIDlet has asked for its display), after
 * setFullScreenMode(true) while not shown ("full"), each sizeChanged, each
 * showNotify ("shown") and each paint at a size other than the last
 * painted one. Pound leaves full-screen mode, star enters it again (each
 * printing "pound" or "star" first). Every line goes to the trace at once.
 */
public class SizeLog extends MIDlet {
    private SizeCanvas canvas;

    protected void startApp() {
        if (canvas != null) {
            return;
        }
        canvas = new SizeCanvas();
        canvas.setFullScreenMode(true);
        canvas.log("full");
        Display.getDisplay(this).setCurrent(canvas);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static final class SizeCanvas extends Canvas {
        private int paintedWidth = -1;
        private int paintedHeight = -1;

        SizeCanvas() {
            log("new");
        }

        void log(String what) {
            print(what, getWidth(), getHeight());
        }

        private static void print(String what, int width, int height) {
            System.out.println("sizelog " + what + " " + width + " " + height);
            System.out.flush();
        }

        protected void sizeChanged(int w, int h) {
            print("sizeChanged", w, h);
        }

        protected void showNotify() {
            log("shown");
        }

        protected void paint(Graphics g) {
            int width = getWidth();
            int height = getHeight();
            g.setColor(0xffffff);
            g.fillRect(0, 0, width, height);
            g.setColor(0x008000);
            g.fillRect(0, height - 4, width, 4);
            if (width != paintedWidth || height != paintedHeight) {
                paintedWidth = width;
                paintedHeight = height;
                log("paint");
            }
        }

        protected void keyPressed(int keyCode) {
            if (keyCode == KEY_POUND) {
                log("pound");
                setFullScreenMode(false);
            } else if (keyCode == KEY_STAR) {
                log("star");
                setFullScreenMode(true);
            }
        }
    }
}
