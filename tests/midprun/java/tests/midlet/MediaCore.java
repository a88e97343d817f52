package tests.midlet;

import com.vostel.media.MediaManager;
import com.vostel.media.core.MediaBuffer;
import com.vostel.media.core.MediaControl;
import com.vostel.media.core.MediaEventParser;
import com.vostel.media.core.MediaListener;
import com.vostel.media.core.MediaType;
import javax.microedition.media.Manager;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.midlet.MIDlet;

/**
 * The media core under the players: the order in which Java's events of
 * every kind reach a control's listener, a seek's barrier against the
 * native events of the old position, the kept state's check-and-set and
 * its locks, the optional-event parsers, the data and load steps, and
 * through players the loops of a player without media and an ERROR.
 * Native events are handed to the dispatcher on this thread, so their
 * lines come in calling order; Java's are waited for before anything else
 * prints.
 */
public class MediaCore extends MIDlet {
    /** Prints each event of a control and lets the MIDlet wait for Java's. */
    static final class Recorder implements MediaListener {
        private final String name;
        private int javaEvents;

        Recorder(String name) {
            this.name = name;
        }

        public void mediaEvent(MediaControl control, int code, long value) {
            System.out.println(name + " native " + code + " " + value);
        }

        public synchronized void javaEvent(MediaControl control, int event, long value) {
            System.out.println(name + " java " + event + " " + value
                + (event == MediaControl.EVENT_SEEK ? " blocked " + control.isBlock() : ""));
            javaEvents++;
            notifyAll();
        }

        synchronized void await(int n) throws InterruptedException {
            while (javaEvents < n) {
                wait();
            }
        }
    }

    /** Takes the codes from `first` to `last` and prints them. */
    static final class Parser implements MediaEventParser {
        private final String name;
        private final int first;
        private final int last;

        Parser(String name, int first, int last) {
            this.name = name;
            this.first = first;
            this.last = last;
        }

        public boolean parseEvent(MediaControl control, int code, long value) {
            if (code < first || code > last) {
                return false;
            }
            System.out.println(name + " parsed " + code + " " + value);
            return true;
        }
    }

    static MediaType tone() {
        return MediaType.forNumber(MediaType.TONE);
    }

    static void dispatch(MediaControl c, int code, int low) {
        MediaControl.dispatchEvent(c.getPlayerId(), MediaType.TONE, code, 0, low);
    }

    /** Every kind of Java event, in posting order. */
    static void order() throws InterruptedException {
        MediaControl c = new MediaControl(tone(), 0);
        Recorder r = new Recorder("order");
        c.addListener(r, true);
        c.postEvent(MediaControl.EVENT_STARTED, 5);
        c.postRepeatEvent();
        c.postUserEvent(MediaControl.CONTROLLER_VOLUME);
        c.postErrorEvent(-3);
        c.postSeekEvent(7);
        c.postEvent(MediaControl.EVENT_CLOSED, 0);
        r.await(6);
    }

    /** Native events of the old position wait behind a seek: dropped, all but the duration. */
    static void seek() throws InterruptedException {
        MediaControl c = new MediaControl(tone(), 0);
        Recorder r = new Recorder("seek");
        c.addListener(r, true);
        System.out.println("seek made " + c.create() + " blocked " + c.isBlock());
        // Held, the control lock keeps the event thread from reaching the seeks.
        c.getControlLock();
        c.postSeekEvent(1000);
        c.postSeekEvent(2000);
        System.out.println("seek posted blocked " + c.isBlock());
        dispatch(c, MediaListener.END_OF_MEDIA, 1);
        dispatch(c, MediaListener.LOOPED, 2);
        dispatch(c, MediaListener.STOPPED_AT_TIME, 3);
        dispatch(c, MediaListener.DURATION, 4);
        c.releaseControlLock();
        r.await(2);
        System.out.println("seek reached blocked " + c.isBlock());
        dispatch(c, MediaListener.END_OF_MEDIA, 5);
        c.release();
    }

    /** The kept state changes only from the state expected; its lock excludes other threads. */
    static void state() throws InterruptedException {
        final MediaControl c = new MediaControl(tone(), 100);
        System.out.println("state " + c.syncState() + " from 200 " + c.checkAndSetState(200, 300)
            + " from 100 " + c.checkAndSetState(100, 200) + " now " + c.syncState());
        final boolean[] done = new boolean[1];
        Thread other = new Thread() {
            public void run() {
                boolean moved = c.checkAndSetState(200, 300);
                synchronized (done) {
                    done[0] = moved;
                }
            }
        };
        c.getControlLock();
        c.getControlLock();
        other.start();
        for (int i = 0; i < 50; i++) {
            Thread.yield();
        }
        c.releaseControlLock();
        for (int i = 0; i < 50; i++) {
            Thread.yield();
        }
        System.out.println("state held " + c.syncState());
        c.releaseControlLock();
        other.join();
        synchronized (done) {
            System.out.println("state released " + c.syncState() + " moved " + done[0]);
        }
        try {
            c.releaseControlLock();
            System.out.println("state release unheld accepted");
        } catch (IllegalMonitorStateException e) {
            System.out.println("state release unheld IllegalMonitorStateException");
        }
        MediaControl.getGlobalLock();
        MediaControl.getGlobalLock();
        MediaControl.releaseGlobalLock();
        MediaControl.releaseGlobalLock();
        try {
            MediaControl.releaseGlobalLock();
            System.out.println("global release unheld accepted");
        } catch (IllegalMonitorStateException e) {
            System.out.println("global release unheld IllegalMonitorStateException");
        }
    }

    /** Optional events go to the parsers in the order added; core events and those none takes to the listener. */
    static void parsers() {
        MediaControl c = new MediaControl(tone(), 0);
        c.addListener(new Recorder("parsers"), true);
        c.create();
        Parser narrow = new Parser("narrow", 200, 200);
        Parser wide = new Parser("wide", 200, 201);
        c.addOptionalParser(narrow);
        c.addOptionalParser(wide);
        c.addOptionalParser(narrow);
        dispatch(c, 200, 1);
        dispatch(c, 201, 2);
        dispatch(c, 202, 3);
        dispatch(c, MediaListener.END_OF_MEDIA, 4);
        c.removeOptionalParser(narrow);
        dispatch(c, 200, 5);
        c.removeOptionalParser(wide);
        System.out.println("parsers none left " + c.parseOptionalEvent(200, 6));
        c.release();
    }

    /** The data step makes the player and takes it back on refusal; the load step keeps the state given. */
    static void steps() {
        MediaControl c = new MediaControl(tone(), 100);
        byte[] bad = {-2, 1, -6, 9};
        byte[] good = {-2, 1, 60, 8};
        System.out.println("steps refused " + c.doSetData(new MediaBuffer(MediaType.TONE, bad))
            + " created " + c.isCreated());
        System.out.println("steps taken " + c.doSetData(new MediaBuffer(MediaType.TONE, good))
            + " created " + c.isCreated() + " native " + c.getState());
        System.out.println("steps before load " + c.beforeLoad(64, 2, 200) + " state " + c.syncState()
            + " load " + c.load() + " native " + c.getState());
        c.forceUnload();
        c.release();
    }

    protected void startApp() {
        try {
            order();
            seek();
            state();
            parsers();
            steps();
            // A player without media ends each loop at once; an endless loop over nothing once.
            int[] loops = {3, -1};
            for (int i = 0; i < loops.length; i++) {
                MediaEvents e = new MediaEvents("loops" + loops[i]);
                Player empty = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
                empty.addPlayerListener(e);
                empty.setLoopCount(loops[i]);
                empty.start();
                e.await(PlayerListener.END_OF_MEDIA, loops[i] < 0 ? 1 : loops[i]);
                System.out.println("loops" + loops[i] + " state " + empty.getState());
                empty.close();
                e.await(PlayerListener.CLOSED, 1);
            }
            // A failure Java raises reaches the player's listeners as ERROR.
            MediaEvents f = new MediaEvents("failed");
            Player failed = Manager.createPlayer(Manager.TONE_DEVICE_LOCATOR);
            failed.addPlayerListener(f);
            MediaManager.controlOf(failed).postErrorEvent(-5);
            f.await(PlayerListener.ERROR, 1);
            failed.close();
            f.await(PlayerListener.CLOSED, 1);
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
