package tests.midlet;

import javax.microedition.media.Player;
import javax.microedition.media.PlayerListener;
import javax.microedition.media.control.VolumeControl;
import javax.microedition.midlet.MIDlet;

/** The volume of a WAV player: a level, its clamps and mute (capture devices.log). */
public class MediaVolume extends MIDlet {
    protected void startApp() {
        try {
            MediaEvents v = new MediaEvents("v");
            Player p = MediaEvents.player("m8.wav", "audio/x-wav", v);
            try {
                p.getControl("VolumeControl");
                System.out.println("v control while unrealized");
            } catch (IllegalStateException e) {
                System.out.println("v unrealized IllegalStateException");
            }
            p.prefetch();
            v.await(PlayerListener.DURATION_UPDATED, 1);
            VolumeControl volume = (VolumeControl) p.getControl("VolumeControl");
            System.out.println("v tone control " + p.getControl("ToneControl"));
            int set1 = volume.setLevel(50);
            v.await(PlayerListener.VOLUME_CHANGED, 1);
            System.out.println("v set " + set1);
            System.out.println("v level " + volume.getLevel());
            volume.setMute(true);
            v.await(PlayerListener.VOLUME_CHANGED, 2);
            System.out.println("v muted " + volume.isMuted() + " level " + volume.getLevel());
            volume.setMute(false);
            v.await(PlayerListener.VOLUME_CHANGED, 3);
            int set4 = volume.setLevel(150);
            v.await(PlayerListener.VOLUME_CHANGED, 4);
            System.out.println("v set " + set4);
            int set5 = volume.setLevel(-5);
            v.await(PlayerListener.VOLUME_CHANGED, 5);
            System.out.println("v set " + set5);
            int set6 = volume.setLevel(50);
            v.await(PlayerListener.VOLUME_CHANGED, 6);
            System.out.println("v set " + set6);
            MediaEvents.playToEnd(p, v);
            try {
                p.getControls();
                System.out.println("v controls while closed");
            } catch (IllegalStateException e) {
                System.out.println("v closed IllegalStateException");
            }
        } catch (Exception e) {
            System.out.println("exception " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
