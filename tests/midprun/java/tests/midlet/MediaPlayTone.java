package tests.midlet;

import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.control.ToneControl;
import javax.microedition.midlet.MIDlet;

/**
 * Single tones: one at full volume, refused arguments, clamped volumes.
 * The MIDlet then plays a silent sequence of about half a second to its
 * end, so the tones have sounded before the run ends.
 */
public class MediaPlayTone extends MIDlet {
    protected void startApp() {
        try {
            Manager.playTone(69, 200, 100);
            int[][] refused = {{128, 100, 50}, {-1, 100, 50}, {60, 0, 50}};
            for (int i = 0; i < refused.length; i++) {
                try {
                    Manager.playTone(refused[i][0], refused[i][1], refused[i][2]);
                    System.out.println("tone " + refused[i][0] + " " + refused[i][1] + " played");
                } catch (IllegalArgumentException e) {
                    System.out.println("tone " + refused[i][0] + " " + refused[i][1] + " IllegalArgumentException");
                }
            }
            Manager.playTone(72, 50, 150);
            Manager.playTone(74, 50, -5);
            System.out.println("tones played");
            MediaEvents w = new MediaEvents("w", true);
            Player wait = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            wait.addPlayerListener(w);
            wait.realize();
            ((ToneControl) wait.getControl("ToneControl")).setSequence(new byte[] {
                ToneControl.VERSION, 1, ToneControl.TEMPO, 60, ToneControl.SILENCE, 32});
            MediaEvents.playToEnd(wait, w);
            System.out.println("waited");
        } catch (Exception e) {
            System.out.println("exception " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
