package com.vostel.media.core;

/** Single tones, independent of any player. */
public final class MediaToneSeqController {
    private MediaToneSeqController() {
    }

    /** Plays a note (0 to 127) for duration ms at a volume of 0 to 127: 0, or -1. */
    public static int playNote(int note, int duration, int volume) {
        return nPlayNote(note, duration, volume);
    }

    private static native int nPlayNote(int note, int duration, int volume);
}
