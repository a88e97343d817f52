package com.vostel.media.core;

/** The synchronisation of a player. */
public final class MediaSyncController {
    private final int ctl;
    private final MediaControl control;

    private MediaSyncController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaSyncController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaSyncController(ctl, control);
    }

    public int sync(int a, int b, int c) {
        return nSync(ctl, a, b, c);
    }

    public int syncWith(int a) {
        return nSyncWith(ctl, a);
    }

    public long getSyncTime() {
        return nGetSyncTime(ctl, control.getPlayerId());
    }

    private static native int nSync(int ctl, int a, int b, int c);

    private static native int nSyncWith(int ctl, int a);

    private static native long nGetSyncTime(int ctl, int id);

    private static native int nGetController(int handler);
}
