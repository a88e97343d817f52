package tests.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;

/**
 * A question over a full-screen canvas, asked by a thread of its own once
 * the canvas is painted: the canvas is hidden while the question shows and
 * shown again after it, in full screen still. The MIDlet ends after the
 * repaint that follows.
 */
public class PermCanvas extends PermMidlet {
    private final Object lock = new Object();
    private boolean painted;
    private int hidden;
    private int shown;

    protected void startApp() {
        Canvas c = new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0x00FF00);
                g.fillRect(0, 0, getWidth(), getHeight());
                synchronized (lock) {
                    if (painted) {
                        return;
                    }
                    painted = true;
                }
                new Thread() {
                    public void run() {
                        ask();
                    }
                }.start();
            }

            protected void showNotify() {
                synchronized (lock) {
                    shown++;
                    lock.notifyAll();
                }
            }

            protected void hideNotify() {
                synchronized (lock) {
                    hidden++;
                }
            }
        };
        c.setFullScreenMode(true);
        Display.getDisplay(this).setCurrent(c);
    }

    protected void run() {
    }

    private void ask() {
        Canvas c = (Canvas) Display.getDisplay(this).getCurrent();
        check(HTTP);
        synchronized (lock) {
            while (shown < 2) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
            System.out.println("hidden " + hidden + " shown " + shown + " height " + c.getHeight());
        }
        // After the repaint the screen's return asked for.
        Display.getDisplay(this).callSerially(new Runnable() {
            public void run() {
                notifyDestroyed();
            }
        });
    }
}
