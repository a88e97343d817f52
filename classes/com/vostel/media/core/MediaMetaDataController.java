package com.vostel.media.core;

/** The meta data of a player: keys and their values. */
public final class MediaMetaDataController {
    private final int ctl;
    private final MediaControl control;

    private MediaMetaDataController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaMetaDataController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaMetaDataController(ctl, control);
    }

    public int getKeyCount() {
        return nGetKeyCount(ctl, control.getPlayerId());
    }

    public String getKey(int index) {
        return nGetKey(ctl, control.getPlayerId(), index);
    }

    public String getKeyValue(int index) {
        return nGetKeyValue(ctl, control.getPlayerId(), index);
    }

    private static native int nGetKeyCount(int ctl, int id);

    private static native String nGetKey(int ctl, int id, int index);

    private static native String nGetKeyValue(int ctl, int id, int index);

    private static native int nGetController(int handler);
}
