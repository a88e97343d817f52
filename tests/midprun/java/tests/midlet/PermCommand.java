package tests.midlet;

import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Graphics;

/**
 * A question asked inside commandAction, on the event thread: the canvas
 * prints "@shown" once painted, its command "Go" checks http. The canvas's
 * notifications come after the question; the last serial call prints
 * whether it is shown again, then the MIDlet ends.
 */
public class PermCommand extends PermMidlet implements CommandListener {
    private boolean painted;

    protected void startApp() {
        Canvas c = new Canvas() {
            protected void paint(Graphics g) {
                g.setColor(0x0000FF);
                g.fillRect(0, 0, getWidth(), getHeight());
                if (!painted) {
                    painted = true;
                    System.out.println("@shown");
                }
            }

            protected void showNotify() {
                System.out.println("showNotify");
            }

            protected void hideNotify() {
                System.out.println("hideNotify");
            }
        };
        c.addCommand(new Command("Go", Command.SCREEN, 1));
        c.setCommandListener(this);
        Display.getDisplay(this).setCurrent(c);
    }

    protected void run() {
    }

    public void commandAction(Command c, final Displayable d) {
        check(HTTP);
        Display.getDisplay(this).callSerially(new Runnable() {
            public void run() {
                System.out.println("shown " + d.isShown());
                notifyDestroyed();
            }
        });
    }
}
