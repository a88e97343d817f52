package tests.vmhost.app;

import java.util.Timer;
import java.util.TimerTask;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;
import javax.microedition.midlet.MIDlet;

/**
 * A canvas repainted every 50 ms, never still: a black bar 8 pixels wide
 * moves right by 8 pixels a frame over a blue background, which turns
 * green from frame 10 on. It prints "animator started" and, as it paints
 * frame 10, "animator frame 10", both without flushing the console.
 */
public class Animator extends MIDlet {
    private static final int GREEN_FROM = 10;
    private Timer timer;

    protected void startApp() {
        if (timer != null) {
            return;
        }
        final Canvas canvas = new Canvas() {
            private int frame;

            protected void paint(Graphics g) {
                int width = getWidth();
                if (frame == GREEN_FROM) {
                    System.out.println("animator frame " + frame);
                }
                g.setColor(frame < GREEN_FROM ? 0x0000ff : 0x00ff00);
                g.fillRect(0, 0, width, getHeight());
                g.setColor(0x000000);
                g.fillRect(frame * 8 % width, 0, 8, getHeight());
                frame++;
            }
        };
        Display.getDisplay(this).setCurrent(canvas);
        System.out.println("animator started");
        timer = new Timer();
        timer.schedule(new TimerTask() {
            public void run() {
                canvas.repaint();
            }
        }, 50, 50);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
        if (timer != null) {
            timer.cancel();
        }
    }
}
