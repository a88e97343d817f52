package tests.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A canvas whose first paint prints the marker "@half" between its two
 * halves: the top red, then the bottom blue. A shot at the marker shows
 * both, taken when the paint lets the screen go; then the MIDlet ends.
 */
public class HalfPaint extends MIDlet {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Halves());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private class Halves extends Canvas {
        private boolean painted;

        protected void paint(Graphics g) {
            int h = getHeight();
            g.setColor(0xFF0000);
            g.fillRect(0, 0, getWidth(), h / 2);
            if (!painted) {
                painted = true;
                System.out.println("@half");
            }
            g.setColor(0x0000FF);
            g.fillRect(0, h / 2, getWidth(), h - h / 2);
            if (painted) {
                notifyDestroyed();
            }
        }
    }
}
