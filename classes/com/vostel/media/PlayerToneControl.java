package com.vostel.media;

import javax.microedition.media.control.ToneControl;

/** The tone sequence of a tone player. */
final class PlayerToneControl implements ToneControl {
    private final MediaPlayer player;

    PlayerToneControl(MediaPlayer player) {
        this.player = player;
    }

    public void setSequence(byte[] sequence) {
        player.setSequence(sequence);
    }
}
