package com.vostel.media.core;

/** The tempo of a player, in thousandths of a beat per minute (offered only with a rate). */
public final class MediaTempoController {
    private final int ctl;
    private final MediaControl control;

    private MediaTempoController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaTempoController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaTempoController(ctl, control);
    }

    public int setTempo(int tempo) {
        return nSetTempo(ctl, control.getPlayerId(), tempo);
    }

    public int getTempo() {
        return nGetTempo(ctl, control.getPlayerId());
    }

    private static native int nSetTempo(int ctl, int id, int tempo);

    private static native int nGetTempo(int ctl, int id);

    private static native int nGetController(int handler);
}
