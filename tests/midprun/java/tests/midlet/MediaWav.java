package tests.midlet;

import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.midlet.MIDlet;

/**
 * WAV players: 8-bit mono with a type, 16-bit stereo probed and looped
 * twice while the MIDlet churns the heap, and a time set before the start.
 * The players' captures: the mono data, the stereo data twice, and the
 * mono data from its start (the player positions on whole seconds).
 */
public class MediaWav extends MIDlet {
    protected void startApp() {
        try {
            MediaEvents a = new MediaEvents("a");
            Player p = MediaEvents.player("m8.wav", "audio/x-wav", a);
            p.realize();
            System.out.println("a " + p.getContentType() + " duration " + p.getDuration() + " state "
                + p.getState());
            MediaEvents.playToEnd(p, a);
            System.out.println("a state " + p.getState());

            MediaEvents b = new MediaEvents("b");
            Player q = MediaEvents.player("s16.wav", null, b);
            q.setLoopCount(2);
            q.prefetch();
            b.await(PlayerListener.DURATION_UPDATED, 1);
            System.out.println("b duration " + q.getDuration() + " state " + q.getState());
            q.start();
            // Move the heap about while the player reads its data.
            Object[] keep = new Object[8];
            int round = 0;
            while (b.count(PlayerListener.END_OF_MEDIA) < 2) {
                keep[round % keep.length] = new byte[4096 + round % 512];
                round++;
                if (round % 64 == 0) {
                    System.gc();
                }
            }
            q.close();
            b.await(PlayerListener.CLOSED, 1);

            MediaEvents c = new MediaEvents("c");
            Player r = MediaEvents.player("m8.wav", "AUDIO/X-WAV", c);
            r.prefetch();
            c.await(PlayerListener.DURATION_UPDATED, 1);
            System.out.println("c set " + r.setMediaTime(250000) + " reads " + r.getMediaTime());
            MediaEvents.playToEnd(r, c);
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
