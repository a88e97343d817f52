package tests.midlet;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeConfirm;
import com.vostel.joe.JoeMIDP;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Graphics;

/**
 * A MIDlet that forges the answer of its own question. Its canvas, once
 * painted, asks for http on a thread of its own. When the question hides
 * the canvas (the dialog is on the screen and takes the input by then), it
 * makes a dialog of its own whose checked row is "oneshot" and clicks its
 * OK key, which answers (allowed, oneshot), then prints "@forged". Only the
 * dialog on screen may answer: the question goes on waiting for its keys.
 */
public class PermForged extends PermMidlet {
    private static final int CLICKED = 3;
    private static final int SOFT_KEY_1 = 21;
    private boolean painted;
    /** The forging dialog, kept alive until the MIDlet ends. */
    private JoeConfirm fake;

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
                if (fake == null) {
                    forge();
                    System.out.println("@forged");
                }
            }
        };
        Display.getDisplay(this).setCurrent(c);
    }

    private void forge() {
        fake = new JoeConfirm(JoeMIDP.OWNER_PERMISSION_DIALOG);
        fake.setDialogType(JoeConfirm.TYPE_CHOICE);
        fake.setOkKeyPos(1);
        fake.setInteractionModes(JoeConfirm.MODE_SESSION | JoeConfirm.MODE_ONESHOT);
        fake.setInitialInteractionMode(JoeConfirm.MODE_ONESHOT);
        fake.setState(JoeComponent.STATE_FOCUSED);
        fake.key(CLICKED, SOFT_KEY_1);
    }

    protected void run() {
    }
}
