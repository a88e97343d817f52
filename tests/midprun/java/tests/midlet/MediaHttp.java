package tests.midlet;

import java.io.IOException;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.midlet.MIDlet;

/**
 * WAV players over HTTP from the loopback server named by "Media-Http":
 * the 8-bit mono data with a length, the 16-bit stereo data at 16,000 Hz
 * chunked (both probed, as an http locator carries no type), then a file
 * the server does not have. The captures: each file's data once.
 */
public class MediaHttp extends MIDlet {
    protected void startApp() {
        String base = getAppProperty("Media-Http");
        try {
            play("l", base + "files/m8.wav");
            play("c", base + "chunked/s16k.wav");
        } catch (Exception e) {
            System.out.println("exception " + e);
        }
        try {
            Manager.createPlayer(base + "files/none.wav");
            System.out.println("missing accepted");
        } catch (MediaException e) {
            System.out.println("missing MediaException");
        } catch (IOException e) {
            System.out.println("missing IOException");
        }
        notifyDestroyed();
    }

    private static void play(String name, String locator) throws Exception {
        MediaEvents events = new MediaEvents(name);
        Player p = Manager.createPlayer(locator);
        p.addPlayerListener(events);
        p.prefetch();
        events.await(PlayerListener.DURATION_UPDATED, 1);
        System.out.println(name + " " + p.getContentType() + " duration " + p.getDuration() + " state "
            + p.getState());
        MediaEvents.playToEnd(p, events);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
