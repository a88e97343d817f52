package tests.midlet;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeConfirm;
import com.vostel.joe.JoeMIDP;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;

/**
 * A MIDlet that forges the answer of its own question: once the question
 * hides its canvas, it makes a dialog of its own and presses its OK key,
 * which answers (0, 4), then prints "@forged". Only the keys of the
 * dialog on screen may answer.
 */
public class PermForged extends PermMidlet {
    private static final int CLICKED = 3;
    private static final int SOFT_KEY_1 = 21;
    private boolean painted;
    private boolean forged;

    protected void startApp() {
        Canvas c = new Canvas() {
            protected void paint(Graphics g) {
                if (painted) {
                    return;
                }
                painted = true;
                new Thread() {
                    public void run() {
                        check(HTTP);
                        notifyDestroyed();
                    }
                }.start();
            }

            protected void hideNotify() {
                if (!forged) {
                    forged = true;
                    JoeConfirm fake = new JoeConfirm(JoeMIDP.OWNER_PERMISSION_DIALOG);
                    fake.setState(JoeComponent.STATE_FOCUSED);
                    fake.key(CLICKED, SOFT_KEY_1);
                    System.out.println("@forged");
                }
            }
        };
        Display.getDisplay(this).setCurrent(c);
    }

    protected void run() {
    }
}
