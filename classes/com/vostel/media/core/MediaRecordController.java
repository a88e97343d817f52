package com.vostel.media.core;

/** The recording of a player. */
public final class MediaRecordController {
    private final int ctl;
    private final MediaControl control;

    private MediaRecordController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaRecordController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaRecordController(ctl, control);
    }

    public String setParameters(String[] keys, String[] values) {
        return nSetParameters(ctl, control.getPlayerId(), keys, values);
    }

    public boolean isRecording() {
        return nIsRecording(ctl, control.getPlayerId());
    }

    public int start() {
        return nStart(ctl, control.getPlayerId());
    }

    public int setBuffer(byte[] buffer) {
        return nSetBuffer(ctl, control.getPlayerId(), buffer);
    }

    public int setSizeLimit(int limit) {
        return nSetSizeLimit(ctl, control.getPlayerId(), limit);
    }

    public int stop() {
        return nStop(ctl, control.getPlayerId());
    }

    public int deallocate() {
        return nDeallocate(ctl, control.getPlayerId());
    }

    public byte[] getData(int a) {
        return nGetData(ctl, control.getPlayerId(), a);
    }

    public int reset() {
        return nReset(ctl, control.getPlayerId());
    }

    public int commit() {
        return nCommit(ctl, control.getPlayerId());
    }

    public int close() {
        return nClose(ctl, control.getPlayerId());
    }

    public int pause() {
        return nPause(ctl, control.getPlayerId());
    }

    public int resume() {
        return nResume(ctl, control.getPlayerId());
    }

    /** Lets the buffer given to setBuffer go. */
    public static void releaseBuffer(byte[] buffer) {
        nReleaseBuffer(buffer);
    }

    private static native String nSetParameters(int ctl, int id, String[] keys, String[] values);

    private static native boolean nIsRecording(int ctl, int id);

    private static native int nStart(int ctl, int id);

    private static native int nSetBuffer(int ctl, int id, byte[] buffer);

    private static native int nSetSizeLimit(int ctl, int id, int limit);

    private static native int nStop(int ctl, int id);

    private static native int nDeallocate(int ctl, int id);

    private static native byte[] nGetData(int ctl, int id, int a);

    private static native int nReset(int ctl, int id);

    private static native int nCommit(int ctl, int id);

    private static native int nClose(int ctl, int id);

    private static native int nPause(int ctl, int id);

    private static native int nResume(int ctl, int id);

    private static native void nReleaseBuffer(byte[] buffer);

    private static native int nGetController(int handler);
}
