package com.vostel.rms;

import java.io.IOException;
import java.util.Hashtable;
import java.util.Vector;

import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;

/**
 * The record files of the installed suites and the stores they hold: a
 * suite has three record files (kinds 0, 1 and 2), each holding at most
 * one store; an absent file, or one shorter than a store's header area
 * (an emptied or an interrupted one), is free. A suite is named by its
 * vendor and name.
 *
 * Each file is opened once per run and kept open, shared by the stores
 * that use it; its counter counts the opens of its store. Writing is
 * enabled only around a commit. A file whose contents are not a valid
 * store is never written.
 */
public final class IndexedRecordStoreManager {
    /** The number of record files of a suite. */
    public static final int FILES = 3;

    private static final String[] KINDS = {".rs1", ".rs2", ".rs3"};

    // URI -> RandomAccessFile of the files opened in this run.
    private static final Hashtable files = new Hashtable();

    private IndexedRecordStoreManager() {
    }

    /**
     * The store of the name in the suite's files, or null.
     *
     * @throws RecordStoreException when the suite has no record files, or
     *         a file that may hold the store is not a valid store
     */
    public static RecordFile find(String vendor, String suite, String name) throws RecordStoreException {
        RecordStoreException fault = null;
        for (int kind = 0; kind < FILES; kind++) {
            try {
                RecordFile store = load(vendor, suite, kind);
                if (store != null && store.getName().equals(name)) {
                    return store;
                }
            } catch (RecordStoreException e) {
                if (fault == null) {
                    fault = e;
                }
            }
        }
        if (fault != null) {
            throw fault;
        }
        return null;
    }

    /** The names of the suite's valid stores (files with faults left out). */
    public static String[] list(String vendor, String suite) throws RecordStoreException {
        Vector names = new Vector();
        for (int kind = 0; kind < FILES; kind++) {
            try {
                RecordFile store = load(vendor, suite, kind);
                if (store != null) {
                    names.addElement(store.getName());
                }
            } catch (RecordStoreException e) {
                if (path(vendor, suite, kind) == null) {
                    throw e;
                }
            }
        }
        String[] out = new String[names.size()];
        names.copyInto(out);
        return out;
    }

    /**
     * Creates an empty store in a free file of the suite.
     *
     * @throws RecordStoreFullException when no file is free or the space
     *         left does not cover the store's header area
     */
    public static RecordFile create(String vendor, String suite, String name, int authMode, boolean writable)
            throws RecordStoreException {
        for (int kind = 0; kind < FILES; kind++) {
            String path = path(vendor, suite, kind);
            RandomAccessFile file = (RandomAccessFile) files.get(path);
            int length = 0;
            try {
                if (file != null) {
                    length = file.length();
                } else if (exists(path)) {
                    continue;
                }
            } catch (IOException e) {
                continue;
            }
            if (length >= RecordFile.HEADER) {
                continue;
            }
            if (RecordFile.HEADER - length > getSizeAvailable(vendor, suite)) {
                throw new RecordStoreFullException("no room for a new record store");
            }
            try {
                if (file == null) {
                    // A new file: created write-only, then opened for good.
                    RandomAccessFile created = new RandomAccessFile(path, RandomAccessFile.CREATE);
                    try {
                        RecordFile.create(created, KINDS[kind], vendor, suite, name, authMode, writable);
                    } finally {
                        created.close();
                    }
                    file = open(path);
                    return RecordFile.load(file, KINDS[kind], vendor, suite);
                }
                return RecordFile.create(file, KINDS[kind], vendor, suite, name, authMode, writable);
            } catch (IOException e) {
                throw new RecordStoreException("record file " + KINDS[kind] + ": " + e.getMessage());
            }
        }
        throw new RecordStoreFullException("no free record file");
    }

    /** Empties the store's file, which becomes free. */
    public static void delete(RecordFile store) throws RecordStoreException {
        for (int kind = 0; kind < FILES; kind++) {
            RandomAccessFile file = (RandomAccessFile) files.get(path(store.getVendor(), store.getSuite(), kind));
            if (file != null && KINDS[kind].equals(store.getKind())) {
                enableWrite(store.getVendor(), store.getSuite());
                try {
                    file.truncate(0);
                } catch (IOException e) {
                    throw new RecordStoreException("record file " + KINDS[kind] + ": " + e.getMessage());
                } finally {
                    disableWrite(store.getVendor(), store.getSuite());
                }
                return;
            }
        }
        throw new RecordStoreException("record file " + store.getKind() + " is not open");
    }

    /** Counts one more (n 1) or one less (n -1) open of the store. */
    public static void count(RecordFile store, int n) {
        RandomAccessFile file = (RandomAccessFile) files.get(path(store.getVendor(), store.getSuite(),
                kindOf(store.getKind())));
        try {
            if (file != null && n > 0) {
                file.addCount(n);
            } else if (file != null) {
                file.subCount(-n);
            }
        } catch (IOException e) {
            // The counter only informs; a closed file has none.
        }
    }

    private static int kindOf(String kind) {
        for (int i = 0; i < FILES; i++) {
            if (KINDS[i].equals(kind)) {
                return i;
            }
        }
        return -1;
    }

    // The store of the suite's file kind, or null (file absent or free).
    private static RecordFile load(String vendor, String suite, int kind) throws RecordStoreException {
        String path = path(vendor, suite, kind);
        if (path == null) {
            throw new RecordStoreException("no record storage for " + suite);
        }
        RandomAccessFile file = (RandomAccessFile) files.get(path);
        if (file == null) {
            if (!exists(path)) {
                return null;
            }
            try {
                file = open(path);
            } catch (IOException e) {
                throw new RecordStoreException("record file " + KINDS[kind] + ": " + e.getMessage());
            }
        }
        return RecordFile.load(file, KINDS[kind], vendor, suite);
    }

    private static String path(String vendor, String suite, int kind) {
        return vendor == null || suite == null ? null : getFilePath(vendor, suite, kind);
    }

    private static boolean exists(String path) {
        try {
            RandomAccessFile probe = new RandomAccessFile(path, RandomAccessFile.READ);
            probe.close();
            return true;
        } catch (IOException e) {
            return false;
        }
    }

    private static RandomAccessFile open(String path) throws IOException {
        RandomAccessFile file = new RandomAccessFile(path, RandomAccessFile.READ_WRITE);
        files.put(path, file);
        return file;
    }

    /** The bytes the running suite may still add to its record files. */
    public static int getSizeAvailable(String vendor, String name) {
        return nativeGetSizeAvailable(vendor, name);
    }

    /** The URI of record file kind 0 to 2, or null for no such suite. */
    public static String getFilePath(String vendor, String name, int kind) {
        if (kind < 0 || kind >= FILES) {
            return null;
        }
        return nativeGetFilePath(vendor, name, (byte) kind);
    }

    /** Allows writing on the suite's open record files. */
    public static void enableWrite(String vendor, String name) {
        nativeEnableWrite(vendor, name);
    }

    /** Ends writing on the suite's open record files. */
    public static void disableWrite(String vendor, String name) {
        nativeDisableWrite(vendor, name);
    }

    private static native int nativeGetSizeAvailable(String vendor, String name);

    private static native String nativeGetFilePath(String vendor, String name, byte kind);

    private static native void nativeEnableWrite(String vendor, String name);

    private static native void nativeDisableWrite(String vendor, String name);
}
