package com.vostel.media.core;

/**
 * Media read through a stream type of the platform: the stream it opened,
 * closed when the object is finalised, and the buffer fields of its data.
 */
public final class MediaStream {
    int mediaType;
    int extraDataID;
    byte[] data;
    int lockCount;
    /** The stream id from the stream type's open operation. */
    int streamID;
    /** The record value of the stream type, 0 when none. */
    int streamControlID;

    static {
        nInit();
    }

    private MediaStream(int mediaType, int streamType, int streamId) {
        this.mediaType = mediaType;
        this.streamControlID = streamType;
        this.streamID = streamId;
    }

    /** Opens the locator through the stream type: null when it opens no stream. */
    public static MediaStream open(int mediaType, int streamType, String locator) {
        int id = nOpen(streamType, locator);
        return id == 0 ? null : new MediaStream(mediaType, streamType, id);
    }

    public int query() {
        return nQuery(streamControlID, streamID);
    }

    public String getText3() {
        return nGetText3(streamControlID, streamID);
    }

    public String getText4() {
        return nGetText4(streamControlID, streamID);
    }

    public int close() {
        return nClose(streamControlID, streamID);
    }

    /** Operation 0 of the stream table of a media type. */
    public static int streamOp0(MediaType type, int a, int b) {
        return nStreamOp0(type.controllerID, a, b);
    }

    /** Operation 1 of the stream table of a media type. */
    public static int streamOp1(MediaType type, int a) {
        return nStreamOp1(type.controllerID, a);
    }

    private static native void nInit();

    private native void finalize();

    private static native int nOpen(int streamType, String locator);

    private static native int nQuery(int streamType, int id);

    private static native String nGetText3(int streamType, int id);

    private static native String nGetText4(int streamType, int id);

    private static native int nClose(int streamType, int id);

    private static native int nStreamOp0(int handler, int a, int b);

    private static native int nStreamOp1(int handler, int a);
}
