package com.vostel.media.core;

/** The linking of players (the operations take player ids). */
public final class MediaMultiController {
    private final int ctl;
    private final MediaControl control;

    private MediaMultiController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaMultiController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaMultiController(ctl, control);
    }

    public int getMaximum() {
        return nGetMaximum(ctl);
    }

    public int link(int player, int master) {
        return nLink(ctl, player, master);
    }

    public int unlink(int player) {
        return nUnlink(ctl, player);
    }

    public int getMaster(int player) {
        return nGetMaster(ctl, player);
    }

    public int setPan(int player, int pan) {
        return nSetPan(ctl, player, pan);
    }

    public int getPan(int player) {
        return nGetPan(ctl, player);
    }

    private static native int nGetMaximum(int ctl);

    private static native int nLink(int ctl, int player, int master);

    private static native int nUnlink(int ctl, int player);

    private static native int nGetMaster(int ctl, int player);

    private static native int nSetPan(int ctl, int player, int pan);

    private static native int nGetPan(int ctl, int player);

    private static native int nGetController(int handler);
}
