package com.vostel.media.core;

import com.vostel.micro.event.MediaEventThread;
import java.lang.ref.WeakReference;
import java.util.Hashtable;
import java.util.Vector;

/**
 * One native player: it creates the player of a media type, drives it
 * through the natives and routes the player's events, and those Java raises
 * for it, to its listener on the media event thread.
 *
 * Native states: 0 empty, 1 realized, 2 prefetched, 3 started, 4 paused.
 * Besides the native state a control keeps the state its owner gives it
 * (the owner's numbers), changed only under the control lock, so that the
 * owner's calls and the event thread make each change once.
 *
 * Events that Java raises wait in a Java queue behind a post of their own
 * to the native queue, so they reach the listener in posting order with
 * the players' events. A seek is a barrier in that order: from its post
 * until the event thread reaches it the player's native events of the old
 * position (all but the duration) are dropped ({@link #isBlock}). Native
 * events the core does not know go to the player's optional parsers first.
 *
 * Locks: the global lock guards the table of players, each control lock
 * its kept state, seek count and parsers. No control lock is taken while
 * the global lock is held, and no code outside the control runs under
 * either.
 */
public final class MediaControl {
    public static final int STATE_EMPTY = 0;
    public static final int STATE_REALIZED = 1;
    public static final int STATE_PREFETCHED = 2;
    public static final int STATE_STARTED = 3;
    public static final int STATE_PAUSED = 4;

    // The events Java raises for a player (javaEvent's numbers).
    public static final int EVENT_STARTED = 0;
    public static final int EVENT_STOPPED = 1;
    public static final int EVENT_END_OF_MEDIA = 2;
    public static final int EVENT_DURATION_UPDATED = 3;
    public static final int EVENT_CLOSED = 4;
    /** A loop ended and the next begins (postRepeatEvent). */
    public static final int EVENT_REPEAT = 5;
    /** An operation failed; the value is its code (postErrorEvent). */
    public static final int EVENT_ERROR = 6;
    /** A control changed on the MIDlet's request; the value is its controller type (postUserEvent). */
    public static final int EVENT_USER = 7;
    /** The media time was set; the value is the time (postSeekEvent). */
    public static final int EVENT_SEEK = 8;

    /** Controller type numbers, as the natives name the controllers. */
    public static final int CONTROLLER_VOLUME = 1;

    /** The code of an event Java posted. */
    private static final int FROM_JAVA = 32768;

    private static final MediaLock globalLock = new MediaLock();
    /** (media type, id) -> a weak reference to the control: a player the MIDlet drops is finalised. */
    private static final Hashtable players = new Hashtable();
    /** Java events: control, event, value, in posting order. */
    private static final Vector javaEvents = new Vector();

    /** The media type of the player (read by the natives). */
    int mediaType;
    /** The player id, 0 before create and after release (read by the natives). */
    int playerID;

    private final MediaType type;
    private final MediaLock controlLock = new MediaLock();
    private MediaListener listener;
    private MediaBuffer buffer;
    private int loopCount = 1;
    private long duration = -1;
    /** The owner's state of the player (control lock). */
    private int state;
    /** Seeks posted and not yet reached by the event thread (control lock). */
    private int seeks;
    /** The optional parsers, in the order added (control lock). */
    private final Vector parsers = new Vector();

    static {
        nInit();
        MediaEventThread.startOnce();
    }

    /** A control of the type whose kept state starts at the owner's `state`. */
    public MediaControl(MediaType type, int state) {
        this.type = type;
        this.mediaType = type.mediaType;
        this.state = state;
    }

    public static void init() {
        MediaType.getTypes();
    }

    /** Takes the global lock (the table of players), waiting while another thread holds it. */
    public static void getGlobalLock() {
        globalLock.acquire();
    }

    /** Gives back one hold of the global lock. */
    public static void releaseGlobalLock() {
        globalLock.release();
    }

    /** Takes the player's control lock, waiting while another thread holds it. */
    public void getControlLock() {
        controlLock.acquire();
    }

    /** Gives back one hold of the control lock. */
    public void releaseControlLock() {
        controlLock.release();
    }

    public static void notifyBlockingComplete(boolean done) {
        nativeNotifyBlockingComplete(done);
    }

    public static void notifyDeviceReleased(int id) {
        nativeNotifyDeviceReleased(id);
    }

    public MediaType getType() {
        return type;
    }

    public int getHandler() {
        return type.controllerID;
    }

    public int getPlayerId() {
        return playerID;
    }

    /** Makes the native player: false when the type makes none. */
    public boolean create() {
        getGlobalLock();
        try {
            if (playerID != 0) {
                return true;
            }
            int id = nCreate(mediaType, type.controllerID);
            if (id == 0) {
                return false;
            }
            playerID = id;
            players.put(key(mediaType, id), new WeakReference(this));
            return true;
        } finally {
            releaseGlobalLock();
        }
    }

    public boolean isCreated() {
        return playerID != 0;
    }

    public boolean canStream() {
        return type.canStream();
    }

    public String getMimeType() {
        return type.getMimeType();
    }

    /** Hands the player the buffer's bytes (null detaches them): the slot's result. */
    public int set(MediaBuffer data) {
        int result = nativeSet(type.controllerID, playerID, data == null ? null : data.getData(), 0);
        if (result >= 0) {
            buffer = data;
        }
        return result;
    }

    /**
     * Hands the data to the native player, making the player first when
     * there is none; a player made for data it refuses is released again.
     * The slot's result, or -1 when no player could be made.
     */
    public int doSetData(MediaBuffer data) {
        boolean made = !isCreated();
        if (made && !create()) {
            return -1;
        }
        int result = set(data);
        if (result < 0 && made) {
            release();
        }
        return result;
    }

    /** Detaches the data. */
    public int unset() {
        return set(null);
    }

    public MediaBuffer getBuffer() {
        return buffer;
    }

    /**
     * Readies a player whose data are set for its load: the loop count is
     * kept for start, the device volume (0..127) goes to the volume
     * controller when the type has one, and the kept state becomes `next`.
     * The volume controller's result, 0 without one.
     */
    public int beforeLoad(int volume, int loops, int next) {
        setLoop(loops);
        int result = MediaVolumeController.send(this, volume);
        getControlLock();
        try {
            state = next;
        } finally {
            releaseControlLock();
        }
        return result;
    }

    public int load() {
        return nativeLoad(type.controllerID, playerID);
    }

    public int start() {
        return nativeStart(type.controllerID, playerID, loopCount);
    }

    public int stop() {
        return nativeStop(type.controllerID, playerID);
    }

    public int pause() {
        return nativePause(type.controllerID, playerID);
    }

    public int restart() {
        return nativeRestart(type.controllerID, playerID);
    }

    public int unload() {
        return nativeUnload(type.controllerID, playerID);
    }

    /** Unloads whatever the native state. */
    public void forceUnload() {
        int state = getState();
        if (state == STATE_STARTED || state == STATE_PAUSED) {
            stop();
        }
        if (getState() >= STATE_PREFETCHED) {
            unload();
        }
    }

    public void setLoop(int count) {
        loopCount = count;
    }

    public int getState() {
        return playerID == 0 ? STATE_EMPTY : nativeGetState(type.controllerID, playerID);
    }

    /** The kept state, as the last change left it whichever thread made it. */
    public int syncState() {
        getControlLock();
        try {
            return state;
        } finally {
            releaseControlLock();
        }
    }

    /**
     * Changes the kept state from `expected` to `next`: false, and no change,
     * when it is not `expected` (another thread changed it first).
     */
    public boolean checkAndSetState(int expected, int next) {
        getControlLock();
        try {
            if (state != expected) {
                return false;
            }
            state = next;
            return true;
        } finally {
            releaseControlLock();
        }
    }

    public int getIncludedContents() {
        return nativeGetIncludedContents(type.controllerID, playerID);
    }

    /** The duration in microseconds, -1 while unknown. */
    public long getDuration() {
        return duration;
    }

    /** Takes a duration reported by a check or by the player; true when it is new. */
    public boolean checkDuration(long value) {
        if (value <= 0 || value == duration) {
            return false;
        }
        duration = value;
        return true;
    }

    public int setTime(long time) {
        return nativeSetTime(type.controllerID, playerID, time);
    }

    /** The media time in microseconds, -1 when unknown. */
    public long getTime() {
        return playerID == 0 ? -1 : nativeGetTime(type.controllerID, playerID);
    }

    /** The name of a custom controller, or null. */
    public String getController(int controllerType) {
        return nGetControllerName(type.controllerID, controllerType);
    }

    public String[] getUserControllerNames() {
        int n = nativeGetUserControllerCount(type.controllerID);
        String[] names = new String[n];
        int[] value = new int[1];
        for (int i = 0; i < n; i++) {
            names[i] = nativeGetUserControllerName(type.controllerID, i, value);
        }
        return names;
    }

    public void addListener(MediaListener l, boolean add) {
        listener = add ? l : (listener == l ? null : listener);
    }

    public void removeListener(MediaListener l, boolean all) {
        if (all || listener == l) {
            listener = null;
        }
    }

    /** Raises a Java event for this player: it reaches the listener on the event thread. */
    public void postEvent(int event, long value) {
        synchronized (javaEvents) {
            javaEvents.addElement(new Object[] {this, new Integer(event), new Long(value)});
        }
        nativePostEvent(type.controllerID, playerID, mediaType);
    }

    /** Raises the end of a loop after which playback goes on. */
    public void postRepeatEvent() {
        postEvent(EVENT_REPEAT, 0);
    }

    /** Raises the failure of an operation, with its code. */
    public void postErrorEvent(int code) {
        postEvent(EVENT_ERROR, code);
    }

    /** Raises a change the MIDlet made to the controller of that type number. */
    public void postUserEvent(int controllerType) {
        postEvent(EVENT_USER, controllerType);
    }

    /**
     * Raises a new media time. Post it once the native player no longer
     * plays from the old position: until the event thread reaches it, the
     * player's native events of the old position are dropped.
     */
    public void postSeekEvent(long time) {
        getControlLock();
        try {
            seeks++;
        } finally {
            releaseControlLock();
        }
        postEvent(EVENT_SEEK, time);
    }

    /** True while a seek waits for the event thread: the native events of the old position are dropped. */
    public boolean isBlock() {
        getControlLock();
        try {
            return seeks > 0;
        } finally {
            releaseControlLock();
        }
    }

    /** Adds a parser of the player's optional events (once). */
    public void addOptionalParser(MediaEventParser parser) {
        getControlLock();
        try {
            if (!parsers.contains(parser)) {
                parsers.addElement(parser);
            }
        } finally {
            releaseControlLock();
        }
    }

    public void removeOptionalParser(MediaEventParser parser) {
        getControlLock();
        try {
            parsers.removeElement(parser);
        } finally {
            releaseControlLock();
        }
    }

    /**
     * Offers a native event to the player's optional parsers in the order
     * they were added: true when one took it. The parsers run without the
     * control lock, so they may change the player.
     */
    public boolean parseOptionalEvent(int code, long value) {
        MediaEventParser[] each;
        getControlLock();
        try {
            each = new MediaEventParser[parsers.size()];
            parsers.copyInto(each);
        } finally {
            releaseControlLock();
        }
        for (int i = 0; i < each.length; i++) {
            if (each[i].parseEvent(this, code, value)) {
                return true;
            }
        }
        return false;
    }

    /** Releases the native player: it is gone from the event routing as well. */
    public void release() {
        getGlobalLock();
        try {
            if (playerID == 0) {
                return;
            }
            players.remove(key(mediaType, playerID));
            int id = playerID;
            nRelease(mediaType, id);
            playerID = 0;
            buffer = null;
            nativeNotifyDeviceReleased(id);
        } finally {
            releaseGlobalLock();
        }
    }

    /** Hands a media event to its player (media event thread). */
    public static void dispatchEvent(int id, int mediaType, int code, int argument1, int argument2) {
        if (code == FROM_JAVA) {
            drainJavaEvents();
            return;
        }
        MediaControl control = null;
        getGlobalLock();
        try {
            WeakReference ref = (WeakReference) players.get(key(mediaType, id));
            if (ref != null) {
                control = (MediaControl) ref.get();
            }
        } finally {
            releaseGlobalLock();
        }
        if (control == null || (code != MediaListener.DURATION && control.isBlock())) {
            return;
        }
        long value = ((long) argument1 << 32) | (argument2 & 0xFFFFFFFFL);
        if (isCoreEvent(code) || !control.parseOptionalEvent(code, value)) {
            MediaListener l = control.listener;
            if (l != null) {
                l.mediaEvent(control, code, value);
            }
        }
    }

    /** The native codes every player type may post (MediaListener's). */
    private static boolean isCoreEvent(int code) {
        return code == MediaListener.END_OF_MEDIA || code == MediaListener.DURATION || code == MediaListener.LOOPED;
    }

    private static void drainJavaEvents() {
        for (;;) {
            Object[] event;
            synchronized (javaEvents) {
                if (javaEvents.isEmpty()) {
                    return;
                }
                event = (Object[]) javaEvents.elementAt(0);
                javaEvents.removeElementAt(0);
            }
            MediaControl control = (MediaControl) event[0];
            int kind = ((Integer) event[1]).intValue();
            if (kind == EVENT_SEEK) {
                control.getControlLock();
                try {
                    control.seeks--;
                } finally {
                    control.releaseControlLock();
                }
            }
            MediaListener l = control.listener;
            if (l != null) {
                l.javaEvent(control, kind, ((Long) event[2]).longValue());
            }
        }
    }

    private static Long key(int mediaType, int id) {
        return new Long(((long) mediaType << 32) | (id & 0xFFFFFFFFL));
    }

    private static native void nInit();

    private native void finalize();

    private static native int nCreate(int mediaType, int handler);

    private static native int nRelease(int mediaType, int id);

    private static native String nGetControllerName(int handler, int controllerType);

    private static native int nativeSet(int handler, int id, byte[] data, int extra);

    private static native int nativeLoad(int handler, int id);

    private static native int nativeStart(int handler, int id, int loopCount);

    private static native int nativeStop(int handler, int id);

    private static native int nativePause(int handler, int id);

    private static native int nativeRestart(int handler, int id);

    private static native int nativeUnload(int handler, int id);

    private static native int nativeGetState(int handler, int id);

    private static native int nativeGetIncludedContents(int handler, int id);

    private static native int nativeSetTime(int handler, int id, long time);

    private static native long nativeGetTime(int handler, int id);

    private static native int nativeGetUserControllerCount(int handler);

    private static native String nativeGetUserControllerName(int handler, int index, int[] out);

    private static native void nativeNotifyBlockingComplete(boolean done);

    private static native void nativeNotifyDeviceReleased(int id);

    private static native int nativePostEvent(int handler, int id, int mediaType);
}
