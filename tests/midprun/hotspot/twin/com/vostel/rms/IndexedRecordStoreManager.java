package com.vostel.rms;

import java.io.File;
import java.io.IOException;
import java.util.Hashtable;
import java.util.Vector;

import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;

/**
 * HotSpot twin of the record files' manager: the running suite (system
 * properties "MIDlet-Vendor" and "MIDlet-Name") keeps its three record
 * files as "rs1" to "rs3" in the directory of the system property
 * "rms.root"; no other suite has files. The rules are the device's: one
 * store a file, a file shorter than the header area is free, a deleted
 * store's file is emptied, writing only while enabled, and a quota of
 * 10240 bytes less the files' sizes at the start, charged on growth and
 * given back when a file shrinks.
 */
public final class IndexedRecordStoreManager {
    public static final int FILES = 3;

    static int quota = 10240 - used();
    private static boolean writeEnabled;
    private static final Hashtable files = new Hashtable();

    private IndexedRecordStoreManager() {
    }

    private static int used() {
        String root = System.getProperty("rms.root");
        int sum = 0;
        for (int kind = 0; root != null && kind < FILES; kind++) {
            sum += (int) new File(root, "rs" + (kind + 1)).length();
        }
        return sum;
    }

    public static RecordFile find(String vendor, String suite, String name) throws RecordStoreException {
        RecordStoreException fault = null;
        for (int kind = 0; kind < FILES; kind++) {
            try {
                RecordFile store = load(vendor, suite, kind);
                if (store != null && store.getName().equals(name)) {
                    return store;
                }
            } catch (RecordStoreException e) {
                fault = fault == null ? e : fault;
            }
        }
        if (fault != null) {
            throw fault;
        }
        return null;
    }

    public static String[] list(String vendor, String suite) throws RecordStoreException {
        if (getFilePath(vendor, suite, 0) == null) {
            throw new RecordStoreException("no record storage for " + suite);
        }
        Vector names = new Vector();
        for (int kind = 0; kind < FILES; kind++) {
            try {
                RecordFile store = load(vendor, suite, kind);
                if (store != null) {
                    names.addElement(store.getName());
                }
            } catch (RecordStoreException e) {
                // A file that holds no valid store is left out.
            }
        }
        String[] out = new String[names.size()];
        names.copyInto(out);
        return out;
    }

    public static RecordFile create(String vendor, String suite, String name, int authMode, boolean writable)
            throws RecordStoreException {
        for (int kind = 0; kind < FILES; kind++) {
            String path = getFilePath(vendor, suite, kind);
            int length = (int) new File(path).length();
            if (length >= RecordFile.HEADER) {
                continue;
            }
            if (RecordFile.HEADER - length > quota) {
                throw new RecordStoreFullException("no room for a new record store");
            }
            try {
                RandomAccessFile file = file(path, true);
                return RecordFile.create(file, ".rs" + (kind + 1), vendor, suite, name, authMode, writable);
            } catch (IOException e) {
                throw new RecordStoreException(e.getMessage());
            }
        }
        throw new RecordStoreFullException("no free record file");
    }

    public static void delete(RecordFile store) throws RecordStoreException {
        String path = getFilePath(store.getVendor(), store.getSuite(), store.getKind().charAt(3) - '1');
        writeEnabled = true;
        try {
            file(path, false).truncate(0);
        } catch (IOException e) {
            throw new RecordStoreException(e.getMessage());
        } finally {
            writeEnabled = false;
        }
    }

    public static void count(RecordFile store, int n) {
    }

    private static RecordFile load(String vendor, String suite, int kind) throws RecordStoreException {
        String path = getFilePath(vendor, suite, kind);
        if (path == null) {
            throw new RecordStoreException("no record storage for " + suite);
        }
        if (!new File(path).isFile()) {
            return null;
        }
        try {
            return RecordFile.load(file(path, false), ".rs" + (kind + 1), vendor, suite);
        } catch (IOException e) {
            throw new RecordStoreException(e.getMessage());
        }
    }

    // The file of the path, opened once and kept open.
    private static RandomAccessFile file(String path, boolean create) throws IOException {
        RandomAccessFile file = (RandomAccessFile) files.get(path);
        if (file == null) {
            file = new RandomAccessFile(path, create ? RandomAccessFile.CREATE : RandomAccessFile.READ_WRITE);
            files.put(path, file);
        }
        return file;
    }

    public static int getSizeAvailable(String vendor, String name) {
        return quota;
    }

    public static String getFilePath(String vendor, String name, int kind) {
        String root = System.getProperty("rms.root");
        if (root == null || kind < 0 || kind >= FILES || !vendor.equals(System.getProperty("MIDlet-Vendor"))
                || !name.equals(System.getProperty("MIDlet-Name"))) {
            return null;
        }
        return new File(root, "rs" + (kind + 1)).getPath();
    }

    public static void enableWrite(String vendor, String name) {
        writeEnabled = true;
    }

    public static void disableWrite(String vendor, String name) {
        writeEnabled = false;
    }

    static boolean isWriteEnabled() {
        return writeEnabled;
    }
}
