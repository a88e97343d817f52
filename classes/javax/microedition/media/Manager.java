package javax.microedition.media;

import com.vostel.media.MediaManager;
import com.vostel.media.core.MediaToneSeqController;
import java.io.IOException;
import java.io.InputStream;

/** Makes players and sounds single tones. */
public final class Manager {
    public static final String TONE_DEVICE_LOCATOR = "device://tone";

    private Manager() {
    }

    public static String[] getSupportedContentTypes(String protocol) {
        return MediaManager.getSupportedContentTypes(protocol);
    }

    public static String[] getSupportedProtocols(String content_type) {
        return MediaManager.getSupportedProtocols(content_type);
    }

    public static Player createPlayer(String locator) throws IOException, MediaException {
        return MediaManager.createPlayer(locator);
    }

    public static Player createPlayer(InputStream stream, String type) throws IOException, MediaException {
        return MediaManager.createPlayer(stream, type);
    }

    /** Sounds a note (0 to 127) for duration ms; the volume is clamped to 0..100. */
    public static void playTone(int note, int duration, int volume) throws MediaException {
        if (note < 0 || note > 127 || duration < 1) {
            throw new IllegalArgumentException();
        }
        if (volume < 0) {
            volume = 0;
        } else if (volume > 100) {
            volume = 100;
        }
        if (MediaToneSeqController.playNote(note, duration, (volume * 127 + 50) / 100) < 0) {
            throw new MediaException("the tone cannot be played");
        }
    }
}
