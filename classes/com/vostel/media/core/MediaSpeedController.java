package com.vostel.media.core;

/** The playback rate of a player, in thousandths of a percent. */
public final class MediaSpeedController {
    private final int ctl;
    private final MediaControl control;

    private MediaSpeedController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaSpeedController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaSpeedController(ctl, control);
    }

    public int setRate(int rate) {
        return nSetRate(ctl, control.getPlayerId(), rate);
    }

    public int getRate() {
        return nGetRate(ctl, control.getPlayerId());
    }

    public int getMinRate() {
        return nGetMinRate(ctl, control.getPlayerId());
    }

    public int getMaxRate() {
        return nGetMaxRate(ctl, control.getPlayerId());
    }

    private static native int nSetRate(int ctl, int id, int rate);

    private static native int nGetRate(int ctl, int id);

    private static native int nGetMinRate(int ctl, int id);

    private static native int nGetMaxRate(int ctl, int id);

    private static native int nGetController(int handler);
}
