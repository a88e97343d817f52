package com.vostel.media.core;

/**
 * Media bytes in a Java array, for a player or a check. The natives hand
 * players and checks a copy of the bytes, so a lock only counts
 * (`lockCount`); the check flow opens a check player over the bytes, asks
 * it, and closes it.
 */
public final class MediaBuffer {
    /** The media type of the data. */
    int mediaType;
    /** Extra data handed to the platform's release hook; below 1: none. */
    int extraDataID;
    /** The media bytes. */
    byte[] data;
    /** Above 0 while the bytes are locked. */
    int lockCount;

    private long duration = -1;

    static {
        nInit();
    }

    public MediaBuffer(int mediaType, byte[] data) {
        this.mediaType = mediaType;
        this.data = data;
    }

    public byte[] getData() {
        return data;
    }

    public int getMediaType() {
        return mediaType;
    }

    public synchronized void lock() {
        nLock(data);
        lockCount++;
    }

    public synchronized void unlock() {
        if (lockCount > 0) {
            lockCount--;
            nUnlock(data);
        }
    }

    /**
     * Checks that the bytes are media of the type: true when a check player
     * opens over them and accepts them. The duration it reports is kept
     * ({@link #getCheckedDuration}).
     */
    public boolean check(MediaType type) {
        lock();
        try {
            int id = nOpenForCheck(type.controllerID, data);
            if (id == 0) {
                return false;
            }
            try {
                int[] io = new int[1];
                if (nCheck(type.controllerID, id, io) < 0) {
                    return false;
                }
                duration = nCheckDuration(type.controllerID, id);
                return true;
            } finally {
                nCheckClose(type.controllerID, id);
            }
        } finally {
            unlock();
        }
    }

    /** The duration the last check reported in microseconds, or -1. */
    public long getCheckedDuration() {
        return duration;
    }

    public static boolean hasMetaData(MediaType type) {
        return nHasMetaData(type.controllerID);
    }

    private static native void nInit();

    private native void finalize();

    private static native void nLock(byte[] data);

    private static native void nUnlock(byte[] data);

    private static native int nOpenForCheck(int handler, byte[] data);

    private static native int nCheck(int handler, int checkId, int[] io);

    private static native int nCheckExtent(int handler, int checkId, int[] out);

    private static native long nCheckDuration(int handler, int checkId);

    private static native int nCheckClose(int handler, int checkId);

    private static native boolean nHasMetaData(int handler);
}
