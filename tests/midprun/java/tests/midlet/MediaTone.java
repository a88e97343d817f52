package tests.midlet;

import com.vostel.media.MediaManager;
import com.vostel.media.core.MediaPitchController;
import com.vostel.media.core.MediaSpeedController;
import com.vostel.media.core.MediaStopController;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.ToneControl;
import javax.microedition.midlet.MIDlet;

/**
 * The tone device: a sequence with blocks, REPEAT and SET_VOLUME played to
 * its end (capture midi-0.log against the reference reading), an invalid
 * sequence, a sequence set too late, a start without a sequence, and
 * through the public controllers a double rate and a stop time.
 */
public class MediaTone extends MIDlet {
    static final byte[] SEQUENCE = {
        ToneControl.VERSION, 1, ToneControl.TEMPO, 60, ToneControl.RESOLUTION, 64,
        ToneControl.BLOCK_START, 0, 60, 4, 62, 4, ToneControl.BLOCK_END, 0,
        ToneControl.PLAY_BLOCK, 0,
        ToneControl.SET_VOLUME, 50,
        ToneControl.REPEAT, 2, 64, 4,
        ToneControl.SILENCE, 4,
        ToneControl.PLAY_BLOCK, 0,
        // A rest at the end: the last note's messages reach the device
        // before the player ends and closes it, also on a busy machine.
        ToneControl.SILENCE, 32,
    };

    protected void startApp() {
        try {
            MediaEvents t = new MediaEvents("t");
            Player p = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            p.addPlayerListener(t);
            p.realize();
            ToneControl tone = (ToneControl) p.getControl("ToneControl");
            try {
                tone.setSequence(new byte[] {ToneControl.VERSION, 1, ToneControl.BLOCK_END, 9});
                System.out.println("t invalid accepted");
            } catch (IllegalArgumentException e) {
                System.out.println("t invalid IllegalArgumentException");
            }
            tone.setSequence(SEQUENCE);
            p.prefetch();
            try {
                tone.setSequence(SEQUENCE);
                System.out.println("t late accepted");
            } catch (IllegalStateException e) {
                System.out.println("t late IllegalStateException");
            }
            System.out.println("t controls " + p.getControls().length);
            MediaEvents.playToEnd(p, t);

            // No sequence: it starts and ends at once.
            MediaEvents e = new MediaEvents("e");
            Player empty = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            empty.addPlayerListener(e);
            MediaEvents.playToEnd(empty, e);

            // Twice the rate, then a stop time of 100 ms.
            MediaEvents f = new MediaEvents("f");
            Player fast = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            fast.addPlayerListener(f);
            fast.realize();
            ((ToneControl) fast.getControl("javax.microedition.media.control.ToneControl")).setSequence(SEQUENCE);
            fast.prefetch();
            MediaSpeedController speed = MediaSpeedController.of(MediaManager.controlOf(fast));
            System.out.println("f rate range " + speed.getMinRate() + " " + speed.getMaxRate());
            MediaPitchController pitch = MediaPitchController.of(MediaManager.controlOf(fast));
            System.out.println("f pitch range " + pitch.getMinPitch() + " " + pitch.getMaxPitch());
            speed.setRate(200000);
            System.out.println("f rate " + speed.getRate());
            MediaEvents.playToEnd(fast, f);

            MediaEvents s = new MediaEvents("s");
            Player stopped = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            stopped.addPlayerListener(s);
            stopped.realize();
            ((ToneControl) stopped.getControl("ToneControl")).setSequence(SEQUENCE);
            stopped.prefetch();
            MediaStopController stop = MediaStopController.of(MediaManager.controlOf(stopped));
            stop.setStopTime(100000);
            System.out.println("s stop time " + stop.getStopTime());
            stopped.start();
            s.await(PlayerListener.STOPPED, 1);
            System.out.println("s state " + stopped.getState());
            stopped.close();
            s.await(PlayerListener.CLOSED, 1);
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
