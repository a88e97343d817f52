package com.vostel.util.i18n;

import java.io.IOException;
import java.io.OutputStream;
import java.io.Writer;

/**
 * Writes Shift_JIS: the chars in blocks of up to 128, each encoded into at
 * most 256 bytes and written; a char that Shift_JIS lacks becomes '?'.
 */
public class SJIS_Writer extends Writer {
    private static final int BLOCK = 128;

    private OutputStream out;
    private final byte[] bytes = new byte[2 * BLOCK];
    private final int[] counts = new int[1];

    public SJIS_Writer(OutputStream out) {
        this.out = out;
    }

    private static native int nConvert(char[] src, int start, int end, byte[] dst, int dstStart, int dstEnd,
            int[] counts);

    /** The number of bytes the chars encode to (a fast upper bound), 0 for none. */
    public static native int sizeOf(char[] src, int offset, int length);

    public void write(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (off < 0 || len < 0 || off > cbuf.length - len) {
                throw new IndexOutOfBoundsException();
            }
            int end = off + len;
            for (int start = off; start < end; start += BLOCK) {
                int stop = end - start < BLOCK ? end : start + BLOCK;
                nConvert(cbuf, start, stop, bytes, 0, bytes.length, counts);
                out.write(bytes, 0, counts[0]);
            }
        }
    }

    public void flush() throws IOException {
        synchronized (lock) {
            ensureOpen();
            out.flush();
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (out == null) {
                return;
            }
            out.close();
            out = null;
        }
    }

    private void ensureOpen() throws IOException {
        if (out == null) {
            throw new IOException("Stream closed");
        }
    }
}
