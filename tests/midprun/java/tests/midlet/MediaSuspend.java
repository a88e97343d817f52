package tests.midlet;

import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.midlet.MIDlet;

/**
 * Starts a WAV player and returns from startApp, so that the VM can be
 * suspended and resumed while it plays; a thread of its own ends the MIDlet
 * after the player's end.
 */
public class MediaSuspend extends MIDlet implements Runnable {
    private MediaEvents events;
    private Player player;

    protected void startApp() {
        if (player != null) {
            return;
        }
        try {
            events = new MediaEvents("p");
            player = MediaEvents.player("m8.wav", "audio/x-wav", events);
            player.prefetch();
            events.await(PlayerListener.DURATION_UPDATED, 1);
            player.start();
            events.await(PlayerListener.STARTED, 1);
            new Thread(this).start();
        } catch (Exception e) {
            System.out.println("exception " + e);
            notifyDestroyed();
        }
    }

    public void run() {
        events.await(PlayerListener.END_OF_MEDIA, 1);
        player.close();
        events.await(PlayerListener.CLOSED, 1);
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
