package com.vostel.media;

import com.vostel.media.core.MediaBuffer;
import com.vostel.media.core.MediaType;
import java.io.ByteArrayOutputStream;
import java.io.IOException;
import java.io.InputStream;
import javax.microedition.io.Connector;
import javax.microedition.media.MediaException;
import javax.microedition.media.Player;

/**
 * What the platform plays and where from, and the making of players: from
 * a stream read whole and checked, from the tone device, or over HTTP.
 */
public final class MediaManager {
    public static final String TONE_DEVICE = "device://tone";
    private static final String MIDI_DEVICE = "device://midi";
    private static final String DEVICE = "device";
    private static final String HTTP = "http";

    static {
        nativeInit();
    }

    private MediaManager() {
    }

    /** The content types of a protocol: null or "http" all, "device" tones. */
    public static String[] getSupportedContentTypes(String protocol) {
        MediaType[] types = MediaType.getTypes();
        if (protocol == null || isProtocol(protocol)) {
            String[] all = new String[types.length];
            for (int i = 0; i < types.length; i++) {
                all[i] = types[i].getMimeType();
            }
            return all;
        }
        if (protocol.equals(DEVICE) && MediaType.forNumber(MediaType.TONE) != null) {
            return new String[] {MediaType.forNumber(MediaType.TONE).getMimeType()};
        }
        return new String[0];
    }

    /** The protocols of a content type: null all, a known type "http" (and "device" for tones). */
    public static String[] getSupportedProtocols(String contentType) {
        int count = nativeGetProtocolCount();
        if (contentType == null) {
            String[] all = new String[count + 1];
            for (int i = 0; i < count; i++) {
                all[i] = nativeGetProtocol(i);
            }
            all[count] = DEVICE;
            return all;
        }
        MediaType type = MediaType.forMimeType(contentType);
        if (type == null) {
            return new String[0];
        }
        boolean tone = type.mediaType == MediaType.TONE;
        String[] list = new String[count + (tone ? 1 : 0)];
        for (int i = 0; i < count; i++) {
            list[i] = nativeGetProtocol(i);
        }
        if (tone) {
            list[count] = DEVICE;
        }
        return list;
    }

    private static boolean isProtocol(String protocol) {
        int count = nativeGetProtocolCount();
        for (int i = 0; i < count; i++) {
            if (protocol.equals(nativeGetProtocol(i))) {
                return true;
            }
        }
        return false;
    }

    public static Player createPlayer(String locator) throws IOException, MediaException {
        if (locator == null) {
            throw new IllegalArgumentException();
        }
        if (locator.equals(TONE_DEVICE)) {
            MediaType tone = MediaType.forNumber(MediaType.TONE);
            if (tone == null) {
                throw new MediaException("no tone device");
            }
            return new MediaPlayer(tone, null);
        }
        if (locator.equals(MIDI_DEVICE)) {
            throw new MediaException("no MIDI device");
        }
        if (locator.startsWith(HTTP + "://")) {
            InputStream in = Connector.openInputStream(locator);
            try {
                return createPlayer(in, null);
            } finally {
                in.close();
            }
        }
        throw new MediaException("unsupported locator: " + locator);
    }

    /** Reads the stream whole; a null type is probed; data that fail the check throw. */
    public static Player createPlayer(InputStream stream, String type) throws IOException, MediaException {
        if (stream == null) {
            throw new IllegalArgumentException();
        }
        MediaType mediaType = null;
        if (type != null) {
            mediaType = MediaType.forMimeType(type);
            if (mediaType == null) {
                throw new MediaException("unsupported type: " + type);
            }
        }
        byte[] data = readAll(stream);
        if (mediaType == null) {
            mediaType = MediaType.probe(data);
            if (mediaType == null) {
                throw new MediaException("unknown media data");
            }
        }
        MediaBuffer buffer = new MediaBuffer(mediaType.mediaType, data);
        if (!buffer.check(mediaType)) {
            throw new MediaException("invalid media data");
        }
        return new MediaPlayer(mediaType, buffer);
    }

    private static byte[] readAll(InputStream in) throws IOException {
        ByteArrayOutputStream out = new ByteArrayOutputStream();
        byte[] chunk = new byte[1024];
        int n;
        while ((n = in.read(chunk, 0, chunk.length)) > 0) {
            out.write(chunk, 0, n);
        }
        return out.toByteArray();
    }

    /** The native player of a player made here, for the controllers that have no public interface. */
    public static com.vostel.media.core.MediaControl controlOf(Player player) {
        return ((MediaPlayer) player).mediaControl();
    }

    public static boolean isRealtimeMidiSupported() {
        return nativeIsRealtimeMidiSupported();
    }

    public static int getRecordFormatCount(MediaType type) {
        return nativeGetRecordFormatCount(type);
    }

    public static String getRecordFormat(MediaType type, int index) {
        return nativeGetRecordFormat(type, index);
    }

    public static int getSnapshotFormatCount(MediaType type) {
        return nativeGetSnapshotFormatCount(type);
    }

    public static String getSnapshotFormat(MediaType type, int index) {
        return nativeGetSnapshotFormat(type, index);
    }

    public static String getCaptureLocator(MediaType type) {
        return nativeGetCaptureLocator(type);
    }

    private static native void nativeInit();

    private static native int nativeGetProtocolCount();

    private static native String nativeGetProtocol(int index);

    private static native boolean nativeIsRealtimeMidiSupported();

    private static native int nativeGetRecordFormatCount(MediaType type);

    private static native String nativeGetRecordFormat(MediaType type, int index);

    private static native int nativeGetSnapshotFormatCount(MediaType type);

    private static native String nativeGetSnapshotFormat(MediaType type, int index);

    private static native String nativeGetCaptureLocator(MediaType type);
}
