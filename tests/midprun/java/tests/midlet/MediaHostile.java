package tests.midlet;

import java.io.IOException;
import javax.microedition.media.Manager;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.midlet.MIDlet;

/** Damaged media bytes: each player is refused with MediaException, or plays and ends. */
public class MediaHostile extends MIDlet {
    static final String[][] CASES = {
        {"trunc.wav", "audio/x-wav"}, {"trunc.wav", null}, {"past.wav", "audio/x-wav"},
        {"garbage.bin", null}, {"garbage.bin", "audio/x-wav"}, {"garbage.bin", "audio/midi"},
        {"garbage.bin", "audio/x-tone-seq"}, {"trunc.mid", "audio/midi"}, {"past.mid", "audio/midi"},
        {"bad.seq", "audio/x-tone-seq"}, {"m8.wav", "video/mpeg"}, {"empty.bin", null},
    };

    protected void startApp() {
        for (int i = 0; i < CASES.length; i++) {
            String name = CASES[i][0] + " " + CASES[i][1];
            try {
                Player p = Manager.createPlayer(MediaEvents.resource(CASES[i][0]), CASES[i][1]);
                p.realize();
                p.prefetch();
                System.out.println(name + " accepted");
                p.close();
            } catch (MediaException e) {
                System.out.println(name + " MediaException");
            } catch (Exception e) {
                System.out.println(name + " " + e);
            }
        }
        String[] locators = {"device://midi", "capture://audio", "rtsp://host/x", "device://tone2",
            "http://127.0.0.1:1/a.wav"};
        for (int i = 0; i < locators.length; i++) {
            try {
                Manager.createPlayer(locators[i]);
                System.out.println(locators[i] + " accepted");
            } catch (MediaException e) {
                System.out.println(locators[i] + " MediaException");
            } catch (IOException e) {
                System.out.println(locators[i] + " IOException");
            } catch (Exception e) {
                System.out.println(locators[i] + " " + e);
            }
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
