package com.vostel.media.core;

/** The video output of a player. */
public final class MediaVideoController {
    private final int ctl;
    private final MediaControl control;

    private MediaVideoController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaVideoController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaVideoController(ctl, control);
    }

    public int query() {
        return nQuery(ctl, control.getPlayerId());
    }

    public int setArea(int a, int b, int c, int d, int e, int f) {
        return nSetArea(ctl, control.getPlayerId(), a, b, c, d, e, f);
    }

    public int setLocation(int x, int y) {
        return nSetLocation(ctl, control.getPlayerId(), x, y);
    }

    public int getWidth() {
        return nGetWidth(ctl, control.getPlayerId());
    }

    public int getHeight() {
        return nGetHeight(ctl, control.getPlayerId());
    }

    public int show() {
        return nShow(ctl, control.getPlayerId());
    }

    private static native int nQuery(int ctl, int id);

    private static native int nSetArea(int ctl, int id, int a, int b, int c, int d, int e, int f);

    private static native int nSetLocation(int ctl, int id, int x, int y);

    private static native int nGetWidth(int ctl, int id);

    private static native int nGetHeight(int ctl, int id);

    private static native int nShow(int ctl, int id);

    private static native int nGetController(int handler);
}
