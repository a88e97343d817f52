package com.vostel.media.core;

/**
 * A media type the platform plays: its number, its MIME type and the
 * handler value that names its player operations to the natives.
 */
public final class MediaType {
    public static final int TONE = 257;
    public static final int MIDI = 258;
    public static final int WAV = 259;

    private static MediaType[] types;

    /** The type's number. */
    public final int mediaType;
    /** The handler value of the type (read by the natives). */
    public final int controllerID;
    private final String mimeType;

    static {
        nativeInit();
    }

    private MediaType(int mediaType, int handler) {
        this.mediaType = mediaType;
        this.controllerID = handler;
        String mime = nativeGetMimeType(handler);
        this.mimeType = mime == null ? "" : mime;
    }

    /** The types offered, in the platform's order. */
    public static synchronized MediaType[] getTypes() {
        if (types == null) {
            int[] numbers = nativeGetTypes();
            MediaType[] all = new MediaType[numbers.length];
            int n = 0;
            for (int i = 0; i < numbers.length; i++) {
                int handler = nativeGetHandler(numbers[i]);
                if (handler != 0) {
                    all[n++] = new MediaType(numbers[i], handler);
                }
            }
            types = new MediaType[n];
            System.arraycopy(all, 0, types, 0, n);
        }
        return types;
    }

    /** The type of that number, or null. */
    public static MediaType forNumber(int mediaType) {
        MediaType[] all = getTypes();
        for (int i = 0; i < all.length; i++) {
            if (all[i].mediaType == mediaType) {
                return all[i];
            }
        }
        return null;
    }

    /** The type of that MIME type (case ignored), or null. */
    public static MediaType forMimeType(String mime) {
        MediaType[] all = getTypes();
        String wanted = mime.toLowerCase();
        for (int i = 0; i < all.length; i++) {
            if (all[i].mimeType.toLowerCase().equals(wanted)) {
                return all[i];
            }
        }
        return null;
    }

    /** The type whose player recognises the bytes, or null. */
    public static MediaType probe(byte[] data) {
        getTypes();
        int number = nativeProbe(data);
        return number < 0 ? null : forNumber(number);
    }

    public String getMimeType() {
        return mimeType;
    }

    /** Whether players of the type read a stream. */
    public boolean canStream() {
        return nativeCanStream(controllerID);
    }

    private static native void nativeInit();

    private static native int nativeProbe(byte[] data);

    private static native boolean nativeCanStream(int handler);

    private static native int nativeGetHandler(int mediaType);

    private static native String nativeGetMimeType(int handler);

    private static native int[] nativeGetTypes();
}
