package com.vostel.media.core;

/** The pitch shift of a player, in thousandths of a semitone. */
public final class MediaPitchController {
    private final int ctl;
    private final MediaControl control;

    private MediaPitchController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaPitchController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaPitchController(ctl, control);
    }

    public int setPitch(int pitch) {
        return nSetPitch(ctl, control.getPlayerId(), pitch);
    }

    public int getPitch() {
        return nGetPitch(ctl, control.getPlayerId());
    }

    public int getMinPitch() {
        return nGetMinPitch(ctl, control.getPlayerId());
    }

    public int getMaxPitch() {
        return nGetMaxPitch(ctl, control.getPlayerId());
    }

    private static native int nSetPitch(int ctl, int id, int pitch);

    private static native int nGetPitch(int ctl, int id);

    private static native int nGetMinPitch(int ctl, int id);

    private static native int nGetMaxPitch(int ctl, int id);

    private static native int nGetController(int handler);
}
