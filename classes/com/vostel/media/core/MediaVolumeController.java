package com.vostel.media.core;

/** The volume of a player, 0 to 127. */
public final class MediaVolumeController {
    private final int ctl;
    private final MediaControl control;

    private MediaVolumeController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaVolumeController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaVolumeController(ctl, control);
    }

    /** Sends the volume to the player when its type has a volume controller: the result, 0 without one. */
    public static int send(MediaControl control, int level) {
        MediaVolumeController ctl = of(control);
        return ctl == null ? 0 : ctl.setVolume(level);
    }

    public int setVolume(int level) {
        return nSetVolume(ctl, control.getPlayerId(), level);
    }

    public int getVolume() {
        return nGetVolume(ctl, control.getPlayerId());
    }

    private static native int nSetVolume(int ctl, int id, int level);

    private static native int nGetVolume(int ctl, int id);

    private static native int nGetController(int handler);
}
