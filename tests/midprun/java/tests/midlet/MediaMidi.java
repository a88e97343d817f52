package tests.midlet;

import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.midlet.MIDlet;

/** A MIDI file with a tempo change played to its end (capture midi-0.log). */
public class MediaMidi extends MIDlet {
    protected void startApp() {
        try {
            MediaEvents m = new MediaEvents("m").withoutStartTimes();
            Player p = MediaEvents.player("tempo.mid", "audio/midi", m);
            p.prefetch();
            System.out.println("m duration " + p.getDuration());
            try {
                p.setMediaTime(1000);
            } catch (MediaException e) {
                System.out.println("m setMediaTime MediaException");
            }
            MediaEvents.playToEnd(p, m);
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
