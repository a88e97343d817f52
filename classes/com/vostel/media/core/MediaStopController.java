package com.vostel.media.core;

/** The stop time of a player, in microseconds (Long.MAX_VALUE: none). */
public final class MediaStopController {
    private final int ctl;
    private final MediaControl control;

    private MediaStopController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaStopController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaStopController(ctl, control);
    }

    public int setStopTime(long time) {
        return nSetStopTime(ctl, control.getPlayerId(), time);
    }

    public long getStopTime() {
        return nGetStopTime(ctl, control.getPlayerId());
    }

    private static native int nSetStopTime(int ctl, int id, long time);

    private static native long nGetStopTime(int ctl, int id);

    private static native int nGetController(int handler);
}
