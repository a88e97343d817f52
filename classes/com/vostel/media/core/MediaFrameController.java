package com.vostel.media.core;

/** The frame positioning of a player (offered only with video). */
public final class MediaFrameController {
    private final int ctl;
    private final MediaControl control;

    private MediaFrameController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaFrameController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaFrameController(ctl, control);
    }

    public int getFrame() {
        return nGetFrame(ctl, control.getPlayerId());
    }

    public long mapFrameToTime(int frame) {
        return nMapFrameToTime(ctl, control.getPlayerId(), frame);
    }

    public int mapTimeToFrame(long time) {
        return nMapTimeToFrame(ctl, control.getPlayerId(), time);
    }

    private static native int nGetFrame(int ctl, int id);

    private static native long nMapFrameToTime(int ctl, int id, int frame);

    private static native int nMapTimeToFrame(int ctl, int id, long time);

    private static native int nGetController(int handler);
}
