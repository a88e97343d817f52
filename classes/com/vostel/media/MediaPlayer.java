package com.vostel.media;

import com.vostel.media.core.MediaBuffer;
import com.vostel.media.core.MediaControl;
import com.vostel.media.core.MediaEventParser;
import com.vostel.media.core.MediaListener;
import com.vostel.media.core.MediaStopController;
import com.vostel.media.core.MediaType;
import java.util.Vector;
import javax.microedition.media.Control;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;

/**
 * A player over one native player (MediaControl): the MIDP state machine,
 * its listeners and its controls. realize creates the native player and
 * hands it the data, prefetch loads it, start starts (or restarts after a
 * stop) it, stop pauses it, deallocate unloads it, close releases it.
 *
 * The tone device's player has no data: it is realized and prefetched
 * without natives, and its native player is made when a sequence is set;
 * without one it ends each loop at once (an endless loop over nothing ends
 * after one).
 * Listeners hear every event on the media event thread, in posting order;
 * no lock of the player is held while they run.
 *
 * The MIDP state is the control's kept state. The player's methods change
 * it under the player's monitor; the event thread ends a started player
 * (end of media, stop time) with a check-and-set, so that of an end and a
 * stop, a stop and a close, only one is heard.
 */
final class MediaPlayer implements Player, MediaListener, MediaEventParser {
    private static final String CONTROL_PACKAGE = "javax.microedition.media.control.";

    /** The started players: kept while they play, even when the MIDlet keeps none of them. */
    private static final Vector running = new Vector();

    private final MediaControl control;
    private final MediaBuffer buffer;
    private final Vector listeners = new Vector();
    private final PlayerVolumeControl volume;
    private final PlayerToneControl tone;
    private int loopCount = 1;
    /** Loops left of a started player without media. */
    private int loopsLeft;

    MediaPlayer(MediaType type, MediaBuffer buffer) {
        this.control = new MediaControl(type, UNREALIZED);
        this.buffer = buffer;
        this.volume = new PlayerVolumeControl(this);
        this.tone = type.mediaType == MediaType.TONE ? new PlayerToneControl(this) : null;
        control.addListener(this, true);
        if (MediaStopController.of(control) != null) {
            // Its type stops at a stop time: the event of that is ours to read.
            control.addOptionalParser(this);
        }
        if (buffer != null) {
            control.checkDuration(buffer.getCheckedDuration());
        }
    }

    MediaControl mediaControl() {
        return control;
    }

    private void checkOpen() {
        if (control.syncState() == CLOSED) {
            throw new IllegalStateException("closed");
        }
    }

    /** Changes the state from `from` to `next`: false when it was not `from`. */
    private boolean moveState(int from, int next) {
        if (!control.checkAndSetState(from, next)) {
            return false;
        }
        synchronized (running) {
            if (next == STARTED) {
                if (!running.contains(this)) {
                    running.addElement(this);
                }
            } else {
                running.removeElement(this);
            }
        }
        return true;
    }

    /** A device tone player whose sequence is not set has no native player. */
    private boolean hasNativePlayer() {
        return control.isCreated();
    }

    public synchronized void realize() throws MediaException {
        checkOpen();
        if (control.syncState() != UNREALIZED) {
            return;
        }
        if (buffer == null) {
            moveState(UNREALIZED, REALIZED);
            return;
        }
        if (control.doSetData(buffer) < 0) {
            throw new MediaException("no player of " + control.getMimeType() + " takes the data");
        }
        control.beforeLoad(volume.deviceVolume(), loopCount, REALIZED);
    }

    public synchronized void prefetch() throws MediaException {
        checkOpen();
        realize();
        if (control.syncState() != REALIZED) {
            return;
        }
        if (hasNativePlayer() && control.load() < 0) {
            throw new MediaException("the player cannot be loaded");
        }
        moveState(REALIZED, PREFETCHED);
    }

    public synchronized void start() throws MediaException {
        checkOpen();
        if (control.syncState() == STARTED) {
            return;
        }
        prefetch();
        if (!hasNativePlayer()) {
            // Nothing to play: each loop ends at once.
            moveState(PREFETCHED, STARTED);
            loopsLeft = loopCount < 0 ? 1 : loopCount;
            control.postEvent(MediaControl.EVENT_STARTED, 0);
            control.postRepeatEvent();
            return;
        }
        long time = control.getTime();
        moveState(PREFETCHED, STARTED);
        control.postEvent(MediaControl.EVENT_STARTED, time < 0 ? 0 : time);
        int result = control.getState() == MediaControl.STATE_PAUSED ? control.restart() : control.start();
        if (result < 0) {
            // The listeners heard STARTED: they hear the failure too.
            moveState(STARTED, PREFETCHED);
            control.postErrorEvent(result);
            throw new MediaException("the player cannot be started");
        }
    }

    public synchronized void stop() throws MediaException {
        checkOpen();
        // The event thread may have ended the player first: then it stays ended.
        if (!moveState(STARTED, PREFETCHED)) {
            return;
        }
        if (hasNativePlayer()) {
            control.pause();
        }
        control.postEvent(MediaControl.EVENT_STOPPED, mediaTime());
    }

    public synchronized void deallocate() {
        checkOpen();
        try {
            stop();
        } catch (MediaException e) {
            // stop of an open player does not throw
        }
        if (control.syncState() == PREFETCHED) {
            if (hasNativePlayer()) {
                control.unload();
            }
            moveState(PREFETCHED, REALIZED);
        }
    }

    public synchronized void close() {
        int from = control.syncState();
        if (from == CLOSED) {
            return;
        }
        if (hasNativePlayer()) {
            control.forceUnload();
            control.release();
        }
        // A started player the event thread ends meanwhile is closed all the same.
        while (!moveState(from, CLOSED)) {
            from = control.syncState();
        }
        control.removeOptionalParser(this);
        control.postEvent(MediaControl.EVENT_CLOSED, 0);
    }

    public synchronized long setMediaTime(long now) throws MediaException {
        checkOpen();
        if (control.syncState() == UNREALIZED) {
            throw new IllegalStateException("unrealized");
        }
        if (!hasNativePlayer()) {
            return 0;
        }
        int type = control.getType().mediaType;
        if (type == MediaType.MIDI) {
            throw new MediaException("MIDI players cannot be positioned");
        }
        if (now < 0) {
            now = 0;
        }
        if (type == MediaType.WAV) {
            // Queued sound of the old position must not play: stop, set, start
            // again. The events of the old position still queued (an end it
            // reached) are dropped: a started player goes on from the new one.
            int nativeState = control.getState();
            if (nativeState == MediaControl.STATE_STARTED || nativeState == MediaControl.STATE_PAUSED) {
                control.stop();
            }
            control.postSeekEvent(now);
            control.setTime(now);
            if (control.syncState() == STARTED) {
                int result = control.start();
                if (result < 0 && moveState(STARTED, PREFETCHED)) {
                    control.postErrorEvent(result);
                }
            }
        } else if (control.setTime(now) < 0) {
            throw new MediaException("the time cannot be set");
        }
        return mediaTime();
    }

    private long mediaTime() {
        if (!hasNativePlayer()) {
            return 0;
        }
        long time = control.getTime();
        return time < 0 ? TIME_UNKNOWN : time;
    }

    public synchronized long getMediaTime() {
        checkOpen();
        return mediaTime();
    }

    public int getState() {
        return control.syncState();
    }

    public synchronized long getDuration() {
        checkOpen();
        long duration = control.getDuration();
        return duration < 0 ? TIME_UNKNOWN : duration;
    }

    public String getContentType() {
        checkOpen();
        return control.getMimeType();
    }

    public synchronized void setLoopCount(int count) {
        checkOpen();
        if (control.syncState() == STARTED) {
            throw new IllegalStateException("started");
        }
        if (count == 0) {
            throw new IllegalArgumentException("loop count 0");
        }
        loopCount = count;
        control.setLoop(count);
    }

    public void addPlayerListener(PlayerListener l) {
        checkOpen();
        if (l != null && !listeners.contains(l)) {
            listeners.addElement(l);
        }
    }

    public void removePlayerListener(PlayerListener l) {
        checkOpen();
        listeners.removeElement(l);
    }

    public Control[] getControls() {
        checkControls();
        return tone == null ? new Control[] {volume} : new Control[] {volume, tone};
    }

    public Control getControl(String controlType) {
        checkControls();
        if (controlType == null) {
            throw new IllegalArgumentException();
        }
        String name = controlType.startsWith(CONTROL_PACKAGE)
            ? controlType.substring(CONTROL_PACKAGE.length()) : controlType;
        if (name.equals("VolumeControl")) {
            return volume;
        }
        if (name.equals("ToneControl")) {
            return tone;
        }
        return null;
    }

    private void checkControls() {
        int state = control.syncState();
        if (state == UNREALIZED || state == CLOSED) {
            throw new IllegalStateException("no controls while unrealized or closed");
        }
    }

    /** Sets a tone sequence: before prefetch only; a refused sequence throws IllegalArgumentException. */
    synchronized void setSequence(byte[] sequence) {
        int state = control.syncState();
        if (state == PREFETCHED || state == STARTED || state == CLOSED) {
            throw new IllegalStateException("prefetched");
        }
        if (sequence == null) {
            throw new IllegalArgumentException("no sequence");
        }
        byte[] copy = new byte[sequence.length];
        System.arraycopy(sequence, 0, copy, 0, copy.length);
        if (control.doSetData(new MediaBuffer(MediaType.TONE, copy)) < 0) {
            throw new IllegalArgumentException("invalid tone sequence");
        }
        control.beforeLoad(volume.deviceVolume(), loopCount, state);
    }

    // --- events (media event thread)

    public void mediaEvent(MediaControl c, int code, long value) {
        long time = value & 0xFFFFFFFFL;
        switch (code) {
            case DURATION:
                if (control.checkDuration(time)) {
                    deliver(PlayerListener.DURATION_UPDATED, new Long(time));
                }
                break;
            case LOOPED:
                deliver(PlayerListener.END_OF_MEDIA, new Long(endTime(time)));
                break;
            case END_OF_MEDIA:
                if (moveState(STARTED, PREFETCHED)) {
                    deliver(PlayerListener.END_OF_MEDIA, new Long(endTime(time)));
                }
                break;
            default:
                break;
        }
    }

    /** The stop time's event: a started player stops there. */
    public boolean parseEvent(MediaControl c, int code, long value) {
        if (code != STOPPED_AT_TIME) {
            return false;
        }
        if (moveState(STARTED, PREFETCHED)) {
            deliver(PlayerListener.STOPPED, new Long(value & 0xFFFFFFFFL));
        }
        return true;
    }

    /** MIDI players report no time with the end: the end is the duration. */
    private long endTime(long time) {
        if (time == 0 && control.getType().mediaType == MediaType.MIDI && control.getDuration() > 0) {
            return control.getDuration();
        }
        return time;
    }

    public void javaEvent(MediaControl c, int event, long value) {
        switch (event) {
            case MediaControl.EVENT_STARTED:
                deliver(PlayerListener.STARTED, new Long(value));
                break;
            case MediaControl.EVENT_STOPPED:
                deliver(PlayerListener.STOPPED, new Long(value));
                break;
            case MediaControl.EVENT_END_OF_MEDIA:
                deliver(PlayerListener.END_OF_MEDIA, new Long(value));
                break;
            case MediaControl.EVENT_DURATION_UPDATED:
                deliver(PlayerListener.DURATION_UPDATED, new Long(value));
                break;
            case MediaControl.EVENT_CLOSED:
                deliver(PlayerListener.CLOSED, null);
                break;
            case MediaControl.EVENT_REPEAT:
                endLoop();
                break;
            case MediaControl.EVENT_ERROR:
                deliver(PlayerListener.ERROR, "the player failed with code " + value);
                break;
            case MediaControl.EVENT_USER:
                if (value == MediaControl.CONTROLLER_VOLUME) {
                    deliver(PlayerListener.VOLUME_CHANGED, volume);
                }
                break;
            default:
                break;
        }
    }

    /** A loop of a player without media ended: the next follows, or the player ends. */
    private void endLoop() {
        synchronized (this) {
            if (control.syncState() != STARTED) {
                return;
            }
            if (--loopsLeft > 0) {
                control.postRepeatEvent();
            } else {
                moveState(STARTED, PREFETCHED);
            }
        }
        deliver(PlayerListener.END_OF_MEDIA, new Long(0));
    }

    private void deliver(String event, Object data) {
        PlayerListener[] each;
        synchronized (listeners) {
            each = new PlayerListener[listeners.size()];
            listeners.copyInto(each);
        }
        for (int i = 0; i < each.length; i++) {
            try {
                each[i].playerUpdate(this, event, data);
            } catch (RuntimeException e) {
                // A failing listener must not end the media event thread.
                System.err.println("player listener failed: " + e);
            }
        }
    }
}
