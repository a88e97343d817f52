package tests.midlet;

import java.io.InputStream;
import java.util.Vector;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.VolumeControl;

/**
 * Prints the events of a player as "NAME EVENT [DATA]" and lets the MIDlet
 * wait for the n-th event of a kind (no timed waits). The MIDlet prints
 * only after waiting for the last event it caused, so the console order is
 * fixed.
 */
final class MediaEvents implements PlayerListener {
    private final String name;
    private final boolean quiet;
    private boolean startTimes = true;
    private final Vector seen = new Vector();

    MediaEvents(String name) {
        this(name, false);
    }

    /** Quiet: events are counted, not printed (players whose event count varies). */
    MediaEvents(String name, boolean quiet) {
        this.name = name;
        this.quiet = quiet;
    }

    /**
     * Leaves out the media time of STARTED: a MIDI player's time runs from
     * its load, so on a busy machine it is not 0 at the start.
     */
    MediaEvents withoutStartTimes() {
        startTimes = false;
        return this;
    }

    public void playerUpdate(Player player, String event, Object data) {
        String line = name + " " + event;
        if (data instanceof Long && (startTimes || !event.equals(STARTED))) {
            line += " " + data;
        } else if (data instanceof String) {
            line += " " + data;
        } else if (data instanceof VolumeControl) {
            VolumeControl v = (VolumeControl) data;
            line += " " + v.getLevel() + (v.isMuted() ? " muted" : "");
        }
        if (!quiet) {
            System.out.println(line);
        }
        synchronized (this) {
            seen.addElement(event);
            notifyAll();
        }
    }

    synchronized int count(String event) {
        int n = 0;
        for (int i = 0; i < seen.size(); i++) {
            if (seen.elementAt(i).equals(event)) {
                n++;
            }
        }
        return n;
    }

    /** Waits until `n` events of the kind have been printed. */
    synchronized void await(String event, int n) {
        while (count(event) < n) {
            try {
                wait();
            } catch (InterruptedException e) {
                return;
            }
        }
    }

    static InputStream resource(String name) {
        return MediaEvents.class.getResourceAsStream("/media/" + name);
    }

    /** A player of a resource with a listener of that name. */
    static Player player(String resource, String type, MediaEvents events) throws Exception {
        Player p = Manager.createPlayer(resource(resource), type);
        p.addPlayerListener(events);
        return p;
    }

    /** Starts the player and waits for its end and its close. */
    static void playToEnd(Player p, MediaEvents events) throws Exception {
        p.start();
        events.await(END_OF_MEDIA, 1);
        p.close();
        events.await(CLOSED, 1);
    }
}
