package com.vostel.rms;

import java.io.IOException;

/**
 * A record file of a suite, opened through the port's record-file
 * functions. The port answers failures with negative numbers; this class
 * turns them into IOException. Writing succeeds only while the suite's
 * writing is enabled ({@link IndexedRecordStoreManager#enableWrite}) and
 * only as far as the suite's quota allows the file to grow.
 */
public final class RandomAccessFile {
    /** Reads an existing file. */
    public static final int READ = 0;
    /** Creates (or empties) the file; the handle only writes. */
    public static final int CREATE = 1;
    /** Reads and writes an existing file. */
    public static final int READ_WRITE = 2;

    private static final int WRITE_DISABLED = -2;

    private final String name;
    private int handle;

    /**
     * Opens the file of the URI.
     *
     * @throws IOException when the file cannot be opened in that mode
     */
    public RandomAccessFile(String name, int mode) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        if (mode < READ || mode > READ_WRITE) {
            throw new IllegalArgumentException();
        }
        this.name = name;
        handle = nativeOpen(name, (byte) mode);
        if (handle == -1) {
            throw new IOException("cannot open " + name);
        }
    }

    /** The URI the file was opened with. */
    public String getName() {
        return name;
    }

    /**
     * Reads up to len bytes: the count read, or -1 at the end of the file.
     */
    public int read(byte[] b, int off, int len) throws IOException {
        int n = nativeRead(open(), b, off, len);
        if (n < 0) {
            throw new IOException("read failed: " + name);
        }
        return n == 0 && len > 0 ? -1 : n;
    }

    /** Reads exactly len bytes. */
    public void readFully(byte[] b, int off, int len) throws IOException {
        while (len > 0) {
            int n = read(b, off, len);
            if (n < 0) {
                throw new IOException("end of file: " + name);
            }
            off += n;
            len -= n;
        }
    }

    /**
     * Writes len bytes at the position.
     *
     * @throws IOException when writing is not enabled, the quota does not
     *         allow the growth or the write fails
     */
    public void write(byte[] b, int off, int len) throws IOException {
        check(nativeWrite(open(), b, off, len), "write");
    }

    /** Moves to the position from the start. */
    public void seek(int position) throws IOException {
        if (position < 0 || nativeSeek(open(), position, (byte) 0) != position) {
            throw new IOException("seek failed: " + name);
        }
    }

    /** The length of the file; the position stays where it was. */
    public int length() throws IOException {
        int n = nativeLength(open());
        if (n < 0) {
            throw new IOException("length failed: " + name);
        }
        return n;
    }

    /** Cuts or extends the file to the length (growth costs quota). */
    public void truncate(int length) throws IOException {
        check(nativeTruncate(open(), length), "truncate");
    }

    /** Adds n (1 or more) to the file's user count. */
    public void addCount(int n) throws IOException {
        nativeAddCount(open(), n);
    }

    /** Takes n from the file's user count (never below 0). */
    public void subCount(int n) throws IOException {
        nativeSubCount(open(), n);
    }

    /** Closes the file; further use throws IOException. */
    public void close() throws IOException {
        int h = open();
        handle = -1;
        if (nativeClose(h) != 0) {
            throw new IOException("close failed: " + name);
        }
    }

    private int open() throws IOException {
        if (handle == -1) {
            throw new IOException("closed: " + name);
        }
        return handle;
    }

    private void check(int result, String what) throws IOException {
        if (result == WRITE_DISABLED) {
            throw new IOException(what + " not enabled: " + name);
        }
        if (result != 0) {
            throw new IOException(what + " failed: " + name);
        }
    }

    private static native int nativeOpen(String name, byte mode);

    private static native byte nativeClose(int handle);

    private static native int nativeRead(int handle, byte[] b, int off, int len);

    private static native int nativeWrite(int handle, byte[] b, int off, int len);

    private static native int nativeSeek(int handle, int offset, byte whence);

    private static native int nativeLength(int handle);

    private static native byte nativeTruncate(int handle, int length);

    private static native int nativeAddCount(int handle, int n);

    private static native void nativeSubCount(int handle, int n);

    private static native int nativeGetParamA();

    private static native int nativeGetParamB();

    private static native int nativeGetZero();

    private static native boolean nativeIsFalseA();

    private static native boolean nativeIsFalseB();

    private static native void nativeNoOp();
}
