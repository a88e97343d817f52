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
 * Events that Java raises wait in a Java queue behind a post of their own
 * to the native queue, so they reach the listener in posting order with
 * the players' events.
 */
public final class MediaControl {
    public static final int STATE_EMPTY = 0;
    public static final int STATE_REALIZED = 1;
    public static final int STATE_PREFETCHED = 2;
    public static final int STATE_STARTED = 3;
    public static final int STATE_PAUSED = 4;

    /** The code of an event Java posted. */
    private static final int FROM_JAVA = 32768;

    private static final Object globalLock = new Object();
    /** (media type, id) -> a weak reference to the control: a player the MIDlet drops is finalised. */
    private static final Hashtable players = new Hashtable();
    /** Java events: control, event, value, in posting order. */
    private static final Vector javaEvents = new Vector();

    /** The media type of the player (read by the natives). */
    int mediaType;
    /** The player id, 0 before create and after release (read by the natives). */
    int playerID;

    private final MediaType type;
    private final Object controlLock = new Object();
    private MediaListener listener;
    private MediaBuffer buffer;
    private int loopCount = 1;
    private long duration = -1;

    static {
        nInit();
        MediaEventThread.startOnce();
    }

    public MediaControl(MediaType type) {
        this.type = type;
        this.mediaType = type.mediaType;
    }

    public static void init() {
        MediaType.getTypes();
    }

    public static Object getGlobalLock() {
        return globalLock;
    }

    public Object getControlLock() {
        return controlLock;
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
        synchronized (globalLock) {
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

    /** Detaches the data. */
    public int unset() {
        return set(null);
    }

    public MediaBuffer getBuffer() {
        return buffer;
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

    /** Releases the native player: it is gone from the event routing as well. */
    public void release() {
        synchronized (globalLock) {
            if (playerID == 0) {
                return;
            }
            players.remove(key(mediaType, playerID));
            int id = playerID;
            nRelease(mediaType, id);
            playerID = 0;
            buffer = null;
            nativeNotifyDeviceReleased(id);
        }
    }

    /** Hands a media event to its player (media event thread). */
    public static void dispatchEvent(int id, int mediaType, int code, int argument1, int argument2) {
        if (code == FROM_JAVA) {
            drainJavaEvents();
            return;
        }
        MediaControl control = null;
        synchronized (globalLock) {
            WeakReference ref = (WeakReference) players.get(key(mediaType, id));
            if (ref != null) {
                control = (MediaControl) ref.get();
            }
        }
        MediaListener l = control == null ? null : control.listener;
        if (l != null) {
            long value = ((long) argument1 << 32) | (argument2 & 0xFFFFFFFFL);
            l.mediaEvent(control, code, value);
        }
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
            MediaListener l = control.listener;
            if (l != null) {
                l.javaEvent(control, ((Integer) event[1]).intValue(), ((Long) event[2]).longValue());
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
