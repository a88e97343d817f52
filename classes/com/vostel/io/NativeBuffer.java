package com.vostel.io;

/**
 * Transfer buffers that the connection natives may pin while another
 * thread of the platform fills or drains them. Callers copy between their
 * own arrays and these.
 */
public final class NativeBuffer {
    private NativeBuffer() {
    }

    /** A zeroed buffer of the size, from the native area. */
    public static native byte[] allocate(int size);
}
