package com.vostel.media.core;

/** The user-defined controls of a player. */
public final class MediaUserController {
    private final int ctl;
    private final MediaControl control;

    private MediaUserController(int ctl, MediaControl control) {
        this.ctl = ctl;
        this.control = control;
    }

    /** The controller of the player's type, or null when the type offers none. */
    public static MediaUserController of(MediaControl control) {
        int ctl = nGetController(control.getHandler());
        return ctl == 0 ? null : new MediaUserController(ctl, control);
    }

    public int setInts(int a, int b, int[] data) {
        return nSetInts(ctl, control.getPlayerId(), a, b, data);
    }

    public int getInts(int a, int b, int[] data) {
        return nGetInts(ctl, control.getPlayerId(), a, b, data);
    }

    public int setText(int a, int b, String s) {
        return nSetText(ctl, control.getPlayerId(), a, b, s);
    }

    public String getText(int a, int b) {
        return nGetText(ctl, control.getPlayerId(), a, b);
    }

    private static native int nSetInts(int ctl, int id, int a, int b, int[] data);

    private static native int nGetInts(int ctl, int id, int a, int b, int[] data);

    private static native int nSetText(int ctl, int id, int a, int b, String s);

    private static native String nGetText(int ctl, int id, int a, int b);

    private static native int nGetController(int handler);
}
