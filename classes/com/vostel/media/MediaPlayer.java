package com.vostel.media;

import com.vostel.media.core.MediaBuffer;
import com.vostel.media.core.MediaControl;
import com.vostel.media.core.MediaListener;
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
 * without natives, and its native player is made when a sequence is set.
 * Listeners hear every event on the media event thread, in posting order;
 * no lock of the player is held while they run.
 */
final class MediaPlayer implements Player, MediaListener {
    // The events Java raises, as MediaControl carries them.
    static final int EVENT_STARTED = 0;
    static final int EVENT_STOPPED = 1;
    static final int EVENT_END_OF_MEDIA = 2;
    static final int EVENT_DURATION_UPDATED = 3;
    static final int EVENT_VOLUME_CHANGED = 4;
    static final int EVENT_CLOSED = 5;

    private static final String CONTROL_PACKAGE = "javax.microedition.media.control.";

    /** The started players: kept while they play, even when the MIDlet keeps none of them. */
    private static final Vector running = new Vector();

    private final MediaControl control;
    private final MediaBuffer buffer;
    private final Vector listeners = new Vector();
    private final PlayerVolumeControl volume;
    private final PlayerToneControl tone;
    private int state = UNREALIZED;
    private int loopCount = 1;

    MediaPlayer(MediaType type, MediaBuffer buffer) {
        this.control = new MediaControl(type);
        this.buffer = buffer;
        this.volume = new PlayerVolumeControl(this);
        this.tone = type.mediaType == MediaType.TONE ? new PlayerToneControl(this) : null;
        control.addListener(this, true);
        if (buffer != null) {
            control.checkDuration(buffer.getCheckedDuration());
        }
    }

    MediaControl mediaControl() {
        return control;
    }

    private void checkOpen() {
        if (state == CLOSED) {
            throw new IllegalStateException("closed");
        }
    }

    private void setState(int next) {
        state = next;
        synchronized (running) {
            if (next == STARTED) {
                if (!running.contains(this)) {
                    running.addElement(this);
                }
            } else {
                running.removeElement(this);
            }
        }
    }

    /** A device tone player whose sequence is not set has no native player. */
    private boolean hasNativePlayer() {
        return control.isCreated();
    }

    public synchronized void realize() throws MediaException {
        checkOpen();
        if (state != UNREALIZED) {
            return;
        }
        if (buffer != null) {
            if (!control.create()) {
                throw new MediaException("no player for " + control.getMimeType());
            }
            if (control.set(buffer) < 0) {
                control.release();
                throw new MediaException("the player refused the data");
            }
            volume.apply();
        }
        setState(REALIZED);
    }

    public synchronized void prefetch() throws MediaException {
        checkOpen();
        realize();
        if (state != REALIZED) {
            return;
        }
        if (hasNativePlayer() && control.load() < 0) {
            throw new MediaException("the player cannot be loaded");
        }
        setState(PREFETCHED);
    }

    public synchronized void start() throws MediaException {
        checkOpen();
        if (state == STARTED) {
            return;
        }
        prefetch();
        if (!hasNativePlayer()) {
            // Nothing to play: it starts and ends at once.
            control.postEvent(EVENT_STARTED, 0);
            control.postEvent(EVENT_END_OF_MEDIA, 0);
            return;
        }
        long time = control.getTime();
        setState(STARTED);
        control.postEvent(EVENT_STARTED, time < 0 ? 0 : time);
        int result = control.getState() == MediaControl.STATE_PAUSED ? control.restart() : control.start();
        if (result < 0) {
            setState(PREFETCHED);
            throw new MediaException("the player cannot be started");
        }
    }

    public synchronized void stop() throws MediaException {
        checkOpen();
        if (state != STARTED) {
            return;
        }
        control.pause();
        setState(PREFETCHED);
        control.postEvent(EVENT_STOPPED, mediaTime());
    }

    public synchronized void deallocate() {
        checkOpen();
        if (state == STARTED) {
            try {
                stop();
            } catch (MediaException e) {
                // stop of a started player does not throw
            }
        }
        if (state == PREFETCHED) {
            if (hasNativePlayer()) {
                control.unload();
            }
            setState(REALIZED);
        }
    }

    public synchronized void close() {
        if (state == CLOSED) {
            return;
        }
        if (hasNativePlayer()) {
            control.forceUnload();
            control.release();
        }
        setState(CLOSED);
        control.postEvent(EVENT_CLOSED, 0);
    }

    public synchronized long setMediaTime(long now) throws MediaException {
        checkOpen();
        if (state == UNREALIZED) {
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
            // Queued sound of the old position must not play: stop, set, start again.
            int nativeState = control.getState();
            boolean running = nativeState == MediaControl.STATE_STARTED;
            if (running || nativeState == MediaControl.STATE_PAUSED) {
                control.stop();
            }
            control.setTime(now);
            if (running) {
                control.start();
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
        return state;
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
        if (state == STARTED) {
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
        if (state == UNREALIZED || state == CLOSED) {
            throw new IllegalStateException("no controls while unrealized or closed");
        }
    }

    /** Sets a tone sequence: before prefetch only; a refused sequence throws IllegalArgumentException. */
    synchronized void setSequence(byte[] sequence) {
        if (state == PREFETCHED || state == STARTED || state == CLOSED) {
            throw new IllegalStateException("prefetched");
        }
        if (sequence == null) {
            throw new IllegalArgumentException("no sequence");
        }
        boolean made = false;
        if (!hasNativePlayer()) {
            if (!control.create()) {
                throw new IllegalArgumentException("no tone player");
            }
            made = true;
        }
        byte[] copy = new byte[sequence.length];
        System.arraycopy(sequence, 0, copy, 0, copy.length);
        if (control.set(new MediaBuffer(MediaType.TONE, copy)) < 0) {
            if (made) {
                control.release();
            }
            throw new IllegalArgumentException("invalid tone sequence");
        }
        control.setLoop(loopCount);
        volume.apply();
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
            case STOPPED_AT_TIME:
                synchronized (this) {
                    if (state != STARTED) {
                        return;
                    }
                    setState(PREFETCHED);
                }
                if (code == END_OF_MEDIA) {
                    deliver(PlayerListener.END_OF_MEDIA, new Long(endTime(time)));
                } else {
                    deliver(PlayerListener.STOPPED, new Long(time));
                }
                break;
            default:
                break;
        }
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
            case EVENT_STARTED:
                deliver(PlayerListener.STARTED, new Long(value));
                break;
            case EVENT_STOPPED:
                deliver(PlayerListener.STOPPED, new Long(value));
                break;
            case EVENT_END_OF_MEDIA:
                deliver(PlayerListener.END_OF_MEDIA, new Long(value));
                break;
            case EVENT_DURATION_UPDATED:
                deliver(PlayerListener.DURATION_UPDATED, new Long(value));
                break;
            case EVENT_VOLUME_CHANGED:
                deliver(PlayerListener.VOLUME_CHANGED, volume);
                break;
            case EVENT_CLOSED:
                deliver(PlayerListener.CLOSED, null);
                break;
            default:
                break;
        }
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
