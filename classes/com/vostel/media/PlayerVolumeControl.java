package com.vostel.media;

import com.vostel.media.core.MediaVolumeController;
import javax.microedition.media.control.VolumeControl;

/**
 * A player's volume: a level of 0 to 100 sent to the native player as
 * (level x 127 + 50) / 100; mute sends 0 and keeps the level. Each change
 * raises VOLUME_CHANGED.
 */
final class PlayerVolumeControl implements VolumeControl {
    private final MediaPlayer player;
    private int level = 100;
    private boolean muted;

    PlayerVolumeControl(MediaPlayer player) {
        this.player = player;
    }

    /** Sends the volume to the native player, when there is one. */
    void apply() {
        if (!player.mediaControl().isCreated()) {
            return;
        }
        MediaVolumeController ctl = MediaVolumeController.of(player.mediaControl());
        if (ctl != null) {
            ctl.setVolume(muted ? 0 : (level * 127 + 50) / 100);
        }
    }

    public void setMute(boolean mute) {
        synchronized (player) {
            if (mute == muted) {
                return;
            }
            muted = mute;
            apply();
        }
        player.mediaControl().postEvent(MediaPlayer.EVENT_VOLUME_CHANGED, 0);
    }

    public boolean isMuted() {
        return muted;
    }

    public int setLevel(int value) {
        if (value < 0) {
            value = 0;
        } else if (value > 100) {
            value = 100;
        }
        synchronized (player) {
            if (value == level) {
                return level;
            }
            level = value;
            apply();
        }
        player.mediaControl().postEvent(MediaPlayer.EVENT_VOLUME_CHANGED, 0);
        return value;
    }

    public int getLevel() {
        return level;
    }
}
