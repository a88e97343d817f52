package javax.microedition.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Graphics;

/**
 * The displayable shown until the application shows one of its own: a
 * white canvas without commands. Its class is the first entry of the
 * display manager's null-displayable list.
 */
final class NullDisplayable extends Canvas {
    private static final int WHITE = 0xFFFFFF;

    NullDisplayable() {
    }

    protected void paint(Graphics g) {
        g.setColor(WHITE);
        g.fillRect(g.getClipX(), g.getClipY(), g.getClipWidth(), g.getClipHeight());
    }
}
