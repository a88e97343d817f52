package com.vostel.media.core;

/** The snapshots of a player. */
public final class MediaSnapshotController {
    private final int ctl;
    private final MediaControl control;

    private MediaSnapshotController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaSnapshotController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaSnapshotController(ctl, control);
    }

    public int prepare() {
        return nPrepare(ctl, control.getPlayerId());
    }

    public int retake() {
        return nRetake(ctl, control.getPlayerId());
    }

    public String setParameters(String[] keys, String[] values) {
        return nSetParameters(ctl, control.getPlayerId(), keys, values);
    }

    public int start() {
        return nStart(ctl, control.getPlayerId());
    }

    public int stop() {
        return nStop(ctl, control.getPlayerId());
    }

    public byte[] getData() {
        return nGetData(ctl, control.getPlayerId());
    }

    private static native int nPrepare(int ctl, int id);

    private static native int nRetake(int ctl, int id);

    private static native String nSetParameters(int ctl, int id, String[] keys, String[] values);

    private static native int nStart(int ctl, int id);

    private static native int nStop(int ctl, int id);

    private static native byte[] nGetData(int ctl, int id);

    private static native int nGetController(int handler);
}
