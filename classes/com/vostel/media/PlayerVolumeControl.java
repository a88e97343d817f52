package com.vostel.media;

import com.vostel.media.core.MediaControl;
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

    /** The device volume, 0..127: 0 while muted. */
    int deviceVolume() {
        return muted ? 0 : (level * 127 + 50) / 100;
    }

    /** Sends a changed volume to the native player, when there is one. */
    private void apply() {
        if (player.mediaControl().isCreated()) {
            MediaVolumeController.send(player.mediaControl(), deviceVolume());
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
        player.mediaControl().postUserEvent(MediaControl.CONTROLLER_VOLUME);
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
        player.mediaControl().postUserEvent(MediaControl.CONTROLLER_VOLUME);
        return value;
    }

    public int getLevel() {
        return level;
    }
}
