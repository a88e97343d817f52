package com.vostel.rms;

/**
 * HotSpot twin of the record files' manager, as far as a store file uses
 * it: the running suite's remaining quota (10240 bytes at the start, set
 * by the program) and the switch that enables writing.
 */
public final class IndexedRecordStoreManager {
    public static final int FILES = 3;

    static int quota = 10240;
    private static boolean writeEnabled;

    private IndexedRecordStoreManager() {
    }

    public static int getSizeAvailable(String vendor, String name) {
        return quota;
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
