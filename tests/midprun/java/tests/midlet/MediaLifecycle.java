package tests.midlet;

import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.midlet.MIDlet;

/**
 * A listener that stops its player from inside playerUpdate (beside one
 * that throws), then three
 * players left running when the MIDlet ends (every device closed in
 * devices.log), and the loop count's refusals.
 */
public class MediaLifecycle extends MIDlet {
    protected void startApp() {
        try {
            final MediaEvents inner = new MediaEvents("l");
            final Player p = Manager.createPlayer(MediaEvents.resource("m8.wav"), "audio/x-wav");
            // A listener that fails (called first) does not stop the others' events.
            p.addPlayerListener(new PlayerListener() {
                public void playerUpdate(Player player, String event, Object data) {
                    throw new RuntimeException("listener fails");
                }
            });
            p.addPlayerListener(inner);
            p.addPlayerListener(new PlayerListener() {
                public void playerUpdate(Player player, String event, Object data) {
                    if (event.equals(STARTED)) {
                        try {
                            player.stop();
                        } catch (MediaException e) {
                            System.out.println("stop " + e);
                        }
                    }
                }
            });
            p.start();
            inner.await(PlayerListener.STOPPED, 1);
            System.out.println("l state " + p.getState());
            try {
                p.setLoopCount(0);
            } catch (IllegalArgumentException e) {
                System.out.println("l loop 0 IllegalArgumentException");
            }
            p.close();
            inner.await(PlayerListener.CLOSED, 1);
            try {
                p.start();
            } catch (IllegalStateException e) {
                System.out.println("l closed IllegalStateException");
            }

            String[][] running = {{"m8.wav", "audio/x-wav"}, {"s16.wav", null}, {"tempo.mid", "audio/midi"}};
            for (int i = 0; i < running.length; i++) {
                MediaEvents r = new MediaEvents("r" + i, true);
                Player q = MediaEvents.player(running[i][0], running[i][1], r);
                q.setLoopCount(-1);
                q.start();
                r.await(PlayerListener.STARTED, 1);
                System.out.println("r" + i + " started");
                try {
                    q.setLoopCount(2);
                } catch (IllegalStateException e) {
                    System.out.println("r" + i + " loop while started IllegalStateException");
                }
            }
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
