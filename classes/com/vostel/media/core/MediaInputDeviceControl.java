package com.vostel.media.core;

/** Lets a capturing player's input go. */
public final class MediaInputDeviceControl {
    private MediaInputDeviceControl() {
    }

    /** Detaches the player's data: the slot's result. */
    public static int releaseInput(MediaControl control) {
        return nReleaseInput(control.getHandler(), control.getPlayerId());
    }

    private static native int nReleaseInput(int handler, int id);
}
