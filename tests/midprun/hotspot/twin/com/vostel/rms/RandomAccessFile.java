package com.vostel.rms;

import java.io.IOException;

/**
 * HotSpot twin of the record file: the same methods over
 * java.io.RandomAccessFile, with the device's rules: writing only while
 * enabled, and growth (never a write inside the file) charged to the
 * quota, refused before anything is written when the quota is short; the
 * bytes a truncate cuts off, or a create empties, are given back.
 */
public final class RandomAccessFile {
    public static final int READ = 0;
    public static final int CREATE = 1;
    public static final int READ_WRITE = 2;

    private final String name;
    private java.io.RandomAccessFile file;

    public RandomAccessFile(String name, int mode) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        if (mode < READ || mode > READ_WRITE) {
            throw new IllegalArgumentException();
        }
        this.name = name;
        java.io.File f = new java.io.File(name);
        if (mode != CREATE && !f.isFile()) {
            throw new IOException("cannot open " + name);
        }
        file = new java.io.RandomAccessFile(f, mode == READ ? "r" : "rw");
        if (mode == CREATE) {
            refund(file.length());
            file.setLength(0);
        }
    }

    public String getName() {
        return name;
    }

    public int read(byte[] b, int off, int len) throws IOException {
        int n = open().read(b, off, len);
        return n == 0 && len > 0 ? -1 : n;
    }

    public void readFully(byte[] b, int off, int len) throws IOException {
        try {
            open().readFully(b, off, len);
        } catch (java.io.EOFException e) {
            throw new IOException("end of file: " + name);
        }
    }

    public void write(byte[] b, int off, int len) throws IOException {
        if (off < 0 || len < 0 || off > b.length - len) {
            throw new ArrayIndexOutOfBoundsException();
        }
        charge(open().getFilePointer() + len, "write");
        file.write(b, off, len);
    }

    public void seek(int position) throws IOException {
        if (position < 0) {
            throw new IOException("seek failed: " + name);
        }
        open().seek(position);
    }

    public int length() throws IOException {
        return (int) open().length();
    }

    public void truncate(int length) throws IOException {
        if (length < 0) {
            throw new IOException("truncate failed: " + name);
        }
        charge(length, "truncate");
        refund(open().length() - length);
        file.setLength(length);
    }

    public void addCount(int n) throws IOException {
        open();
    }

    public void subCount(int n) throws IOException {
        open();
    }

    public void close() throws IOException {
        open().close();
        file = null;
    }

    private void charge(long end, String what) throws IOException {
        if (!IndexedRecordStoreManager.isWriteEnabled()) {
            throw new IOException(what + " not enabled: " + name);
        }
        long growth = Math.max(0, end - open().length());
        if (growth > IndexedRecordStoreManager.quota) {
            throw new IOException(what + " failed: " + name);
        }
        IndexedRecordStoreManager.quota -= (int) growth;
    }

    private static void refund(long bytes) {
        if (bytes > 0) {
            IndexedRecordStoreManager.quota = (int) Math.min(IndexedRecordStoreManager.quota + bytes, 10240);
        }
    }

    private java.io.RandomAccessFile open() throws IOException {
        if (file == null) {
            throw new IOException("closed: " + name);
        }
        return file;
    }
}
