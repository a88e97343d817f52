package com.vostel.media.core;

/** The event texts and values of a player. */
public final class MediaEventController {
    private final int ctl;
    private final MediaControl control;

    private MediaEventController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaEventController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaEventController(ctl, control);
    }

    public String getText0(int a) {
        return nGetText0(ctl, control.getPlayerId(), a);
    }

    public String getText1(int a) {
        return nGetText1(ctl, control.getPlayerId(), a);
    }

    public int getValue2(int a) {
        return nGetValue2(ctl, control.getPlayerId(), a);
    }

    public int getValue3(int a) {
        return nGetValue3(ctl, control.getPlayerId(), a);
    }

    public String getText4(int a) {
        return nGetText4(ctl, control.getPlayerId(), a);
    }

    private static native String nGetText0(int ctl, int id, int a);

    private static native String nGetText1(int ctl, int id, int a);

    private static native int nGetValue2(int ctl, int id, int a);

    private static native int nGetValue3(int ctl, int id, int a);

    private static native String nGetText4(int ctl, int id, int a);

    private static native int nGetController(int handler);
}
