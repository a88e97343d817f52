package tests.midlet;

import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.control.ToneControl;
import javax.microedition.midlet.MIDlet;

/**
 * Tone players prefetched and dropped without close: each holds one of the
 * shared output's four channels until its finaliser releases it, so twelve
 * in a row prefetch only when the dropped ones are released.
 */
public class MediaDrop extends MIDlet {
    static Player prefetched() throws Exception {
        Player p = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
        p.realize();
        ((ToneControl) p.getControl("ToneControl")).setSequence(new byte[] {ToneControl.VERSION, 1, 60, 8});
        p.prefetch();
        return p;
    }

    protected void startApp() {
        int made = 0;
        try {
            for (int i = 0; i < 12; i++) {
                prefetched();
                made++;
                System.gc();
            }
            System.out.println("dropped " + made);
            Player kept = prefetched();
            kept.close();
            System.out.println("closed one");
        } catch (MediaException e) {
            System.out.println("MediaException after " + made);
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
