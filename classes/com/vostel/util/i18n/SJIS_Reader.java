package com.vostel.util.i18n;

import java.io.IOException;
import java.io.InputStream;
import java.io.Reader;

/**
 * Reads Shift_JIS. The stream is read in blocks of up to 256 bytes, each
 * decoded whole into chars[head, tail) before it is handed out; a lead
 * byte that ends a block waits in pending[0] for its trail in the next
 * one, and becomes U+FFFD when the stream ends there. Bytes and pairs that
 * map to no char read as U+FFFD.
 *
 * A block of n bytes gives at most n + 1 chars (a carried lead whose
 * follower is no trail gives two), so the char buffer always takes it.
 */
public class SJIS_Reader extends Reader {
    private static final int BLOCK = 256;

    private InputStream in;
    private final byte[] bytes = new byte[BLOCK];
    private final char[] chars = new char[BLOCK + 1];
    private int head;
    private int tail;
    private final byte[] pending = new byte[1];
    private final int[] counts = new int[1];
    private boolean eof;

    public SJIS_Reader(InputStream in) {
        this.in = in;
    }

    private static native int convert(byte[] src, int start, int end, char[] dst, int dstStart, int dstEnd,
            int[] counts, byte[] pending);

    /** The number of chars the bytes decode to (a fast upper bound), 0 for none. */
    public static native int sizeOf(byte[] src, int offset, int length);

    public int read(char[] cbuf, int off, int len) throws IOException {
        synchronized (lock) {
            ensureOpen();
            if (off < 0 || len < 0 || off > cbuf.length - len) {
                throw new IndexOutOfBoundsException();
            }
            if (len == 0) {
                return 0;
            }
            while (head == tail) {
                if (!fill()) {
                    return -1;
                }
            }
            int n = tail - head < len ? tail - head : len;
            System.arraycopy(chars, head, cbuf, off, n);
            head += n;
            return n;
        }
    }

    /** Decodes the next block into the char buffer; false at the end of the stream. */
    private boolean fill() throws IOException {
        head = 0;
        tail = 0;
        if (eof) {
            return false;
        }
        int n = in.read(bytes, 0, BLOCK);
        if (n < 0) {
            eof = true;
            if (pending[0] != 0) {
                pending[0] = 0;
                chars[tail++] = '\uFFFD';
                return true;
            }
            return false;
        }
        if (n > 0) {
            convert(bytes, 0, n, chars, 0, chars.length, counts, pending);
            tail = counts[0];
        }
        return true;
    }

    public boolean ready() throws IOException {
        synchronized (lock) {
            ensureOpen();
            return head < tail || in.available() > 0;
        }
    }

    public void close() throws IOException {
        synchronized (lock) {
            if (in == null) {
                return;
            }
            in.close();
            in = null;
        }
    }

    private void ensureOpen() throws IOException {
        if (in == null) {
            throw new IOException("Stream closed");
        }
    }
}
