package com.vostel.rms;

import java.io.IOException;

import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;

/**
 * One record store in one record file, every change committed whole.
 *
 * <pre>
 *   0          128        256
 *   | slot 0   | slot 1   | records and directories, in any order ...   |
 *
 *   slot (128 bytes, numbers big-endian):
 *     0 magic "VSRS"     4 format (1)          8 generation
 *    12 name length     16 name (32 UTF-16 units)
 *    80 auth mode       84 writable (0/1)     88 version
 *    92 last modified (8 bytes)              100 next record id
 *   104 directory offset                     108 record count
 *   112 CRC-32 over bytes 0..111 and the directory; 116..127 zero
 *
 *   directory: one entry {id, offset, length} (12 bytes) a record, ids ascending
 * </pre>
 *
 * A change writes its record data and its new directory only into space
 * the current commit does not use (gaps left by earlier commits first,
 * then the end of the file), then writes the other slot with the next
 * generation. Opening takes the valid slot with the higher generation, so
 * a process killed at any point leaves either the old or the new commit.
 * The growth a change needs is known before its first write: when the
 * suite's space does not cover it, nothing is written. An add also keeps
 * back the space of one more directory of its record count, so that a
 * store at the quota can still delete records and set them to sizes the
 * freed space holds.
 *
 * Everything read from the file is checked against the file's size before
 * use; a file without a valid slot is refused and never repaired.
 */
public final class RecordFile {
    /** Bytes of the two slots; a shorter file holds no store. */
    public static final int HEADER = 256;
    /** The longest store name, in characters. */
    public static final int MAX_NAME = 32;

    private static final int SLOT = 128;
    private static final int MAGIC = 0x56535253;
    private static final int FORMAT = 1;
    private static final int ENTRY = 12;
    private static final int CRC_AT = 112;
    private static final int[] CRC_TABLE = crcTable();

    private final RandomAccessFile file;
    private final String kind;
    private final String vendor;
    private final String suite;
    private int size;

    private int slot;
    private int generation;
    private String name;
    private int authMode;
    private boolean writable;
    private int version;
    private long lastModified;
    private int nextId;
    private int directory;
    private int count;
    private int[] ids = new int[0];
    private int[] offsets = new int[0];
    private int[] lengths = new int[0];

    private RecordFile(RandomAccessFile file, String kind, String vendor, String suite) {
        this.file = file;
        this.kind = kind;
        this.vendor = vendor;
        this.suite = suite;
    }

    /**
     * The store of a file of the suite (vendor, suite), or null when the
     * file is too short to hold one.
     *
     * @throws RecordStoreException when neither slot is valid, naming the
     *         file kind and the fault
     */
    static RecordFile load(RandomAccessFile file, String kind, String vendor, String suite)
            throws RecordStoreException {
        RecordFile store = new RecordFile(file, kind, vendor, suite);
        try {
            store.size = file.length();
            if (store.size < HEADER) {
                return null;
            }
            byte[] header = new byte[HEADER];
            file.seek(0);
            file.readFully(header, 0, HEADER);
            String[] faults = new String[2];
            int best = -1;
            int bestGeneration = 0;
            for (int s = 0; s < 2; s++) {
                faults[s] = store.check(header, s * SLOT);
                int g = getInt(header, s * SLOT + 8);
                if (faults[s] == null && (best < 0 || g > bestGeneration)) {
                    best = s;
                    bestGeneration = g;
                }
            }
            if (best < 0) {
                throw new RecordStoreException("record file " + kind + ": " + faults[0] + "; " + faults[1]);
            }
            store.take(header, best);
            return store;
        } catch (IOException e) {
            throw new RecordStoreException("record file " + kind + ": " + e.getMessage());
        }
    }

    /**
     * Writes a new empty store into a file shorter than the header area
     * (opened for writing): only the first slot is valid.
     */
    static RecordFile create(RandomAccessFile file, String kind, String vendor, String suite, String name,
            int authMode, boolean writable) throws RecordStoreException {
        RecordFile store = new RecordFile(file, kind, vendor, suite);
        store.slot = 1;
        store.generation = 0;
        store.name = name;
        store.authMode = authMode;
        store.writable = writable;
        store.nextId = 1;
        store.directory = HEADER;
        store.lastModified = System.currentTimeMillis();
        byte[] header = new byte[HEADER];
        store.fillSlot(header, 0, 1, name, authMode, writable, 0, store.lastModified, 1, HEADER, new byte[0]);
        IndexedRecordStoreManager.enableWrite(vendor, suite);
        try {
            file.seek(0);
            file.write(header, 0, HEADER);
        } catch (IOException e) {
            throw new RecordStoreException("record file " + kind + ": " + e.getMessage());
        } finally {
            IndexedRecordStoreManager.disableWrite(vendor, suite);
        }
        store.slot = 0;
        store.generation = 1;
        store.size = HEADER;
        return store;
    }

    // The fault of the slot at `at`, or null when it is valid (its
    // directory read and checked too).
    private String check(byte[] header, int at) throws IOException {
        if (getInt(header, at) != MAGIC) {
            return "no magic";
        }
        if (getInt(header, at + 4) != FORMAT) {
            return "unknown format";
        }
        int nameLength = getInt(header, at + 12);
        int mode = getInt(header, at + 80);
        int write = getInt(header, at + 84);
        int next = getInt(header, at + 100);
        int dir = getInt(header, at + 104);
        int n = getInt(header, at + 108);
        if (nameLength < 1 || nameLength > MAX_NAME || mode < 0 || mode > 1 || write < 0 || write > 1 || next < 1) {
            return "bad fields";
        }
        if (n < 0 || n > size / ENTRY || dir < HEADER || (long) dir + (long) n * ENTRY > size) {
            return "directory out of range";
        }
        byte[] entries = new byte[n * ENTRY];
        file.seek(dir);
        file.readFully(entries, 0, entries.length);
        if (crc(header, at, entries) != getInt(header, at + CRC_AT)) {
            return "bad checksum";
        }
        int last = 0;
        for (int i = 0; i < n; i++) {
            int id = getInt(entries, i * ENTRY);
            int offset = getInt(entries, i * ENTRY + 4);
            int length = getInt(entries, i * ENTRY + 8);
            if (id <= last || id >= next || length < 0
                    || (length > 0 && (offset < HEADER || (long) offset + length > size))) {
                return "bad record entry";
            }
            last = id;
        }
        return null;
    }

    private void take(byte[] header, int s) throws IOException {
        int at = s * SLOT;
        slot = s;
        generation = getInt(header, at + 8);
        char[] chars = new char[getInt(header, at + 12)];
        for (int i = 0; i < chars.length; i++) {
            chars[i] = (char) (((header[at + 16 + 2 * i] & 0xFF) << 8) | (header[at + 17 + 2 * i] & 0xFF));
        }
        name = new String(chars);
        authMode = getInt(header, at + 80);
        writable = getInt(header, at + 84) == 1;
        version = getInt(header, at + 88);
        lastModified = ((long) getInt(header, at + 92) << 32) | (getInt(header, at + 96) & 0xFFFFFFFFL);
        nextId = getInt(header, at + 100);
        directory = getInt(header, at + 104);
        count = getInt(header, at + 108);
        byte[] entries = new byte[count * ENTRY];
        file.seek(directory);
        file.readFully(entries, 0, entries.length);
        ids = new int[count];
        offsets = new int[count];
        lengths = new int[count];
        for (int i = 0; i < count; i++) {
            ids[i] = getInt(entries, i * ENTRY);
            offsets[i] = getInt(entries, i * ENTRY + 4);
            lengths[i] = getInt(entries, i * ENTRY + 8);
        }
    }

    String getKind() {
        return kind;
    }

    public String getName() {
        return name;
    }

    public String getVendor() {
        return vendor;
    }

    public String getSuite() {
        return suite;
    }

    public int getAuthMode() {
        return authMode;
    }

    public boolean isWritable() {
        return writable;
    }

    public int getVersion() {
        return version;
    }

    public long getLastModified() {
        return lastModified;
    }

    public int getNextId() {
        return nextId;
    }

    public int getCount() {
        return count;
    }

    /** The bytes the file occupies. */
    public int getSize() {
        return size;
    }

    /** The record ids, ascending (a copy). */
    public int[] getIds() {
        int[] copy = new int[count];
        System.arraycopy(ids, 0, copy, 0, count);
        return copy;
    }

    /** The index of the record id, or -1. */
    public int indexOf(int id) {
        int low = 0;
        int high = count - 1;
        while (low <= high) {
            int middle = (low + high) >>> 1;
            if (ids[middle] < id) {
                low = middle + 1;
            } else if (ids[middle] > id) {
                high = middle - 1;
            } else {
                return middle;
            }
        }
        return -1;
    }

    public int getLength(int index) {
        return lengths[index];
    }

    /** Reads the record at the index into b from off. */
    public void read(int index, byte[] b, int off) throws RecordStoreException {
        if (lengths[index] == 0) {
            return;
        }
        try {
            file.seek(offsets[index]);
            file.readFully(b, off, lengths[index]);
        } catch (IOException e) {
            throw new RecordStoreException("record file " + kind + ": " + e.getMessage());
        }
    }

    /** Adds a record of the bytes; its id. */
    public int add(byte[] b, int off, int len) throws RecordStoreException {
        int[] newIds = new int[count + 1];
        int[] newOffsets = new int[count + 1];
        int[] newLengths = new int[count + 1];
        System.arraycopy(ids, 0, newIds, 0, count);
        System.arraycopy(offsets, 0, newOffsets, 0, count);
        System.arraycopy(lengths, 0, newLengths, 0, count);
        int id = nextId;
        newIds[count] = id;
        newLengths[count] = len;
        commit(newIds, newOffsets, newLengths, count, b, off, authMode, writable, version + 1, nextId + 1,
                (count + 1) * ENTRY);
        return id;
    }

    /** Replaces the record at the index with the bytes. */
    public void set(int index, byte[] b, int off, int len) throws RecordStoreException {
        int[] newOffsets = new int[count];
        int[] newLengths = new int[count];
        System.arraycopy(offsets, 0, newOffsets, 0, count);
        System.arraycopy(lengths, 0, newLengths, 0, count);
        newLengths[index] = len;
        commit(getIds(), newOffsets, newLengths, index, b, off, authMode, writable, version + 1, nextId, 0);
    }

    /** Deletes the record at the index. */
    public void delete(int index) throws RecordStoreException {
        int[] newIds = new int[count - 1];
        int[] newOffsets = new int[count - 1];
        int[] newLengths = new int[count - 1];
        for (int i = 0, j = 0; i < count; i++) {
            if (i != index) {
                newIds[j] = ids[i];
                newOffsets[j] = offsets[i];
                newLengths[j] = lengths[i];
                j++;
            }
        }
        commit(newIds, newOffsets, newLengths, -1, null, 0, authMode, writable, version + 1, nextId, 0);
    }

    /** Changes the auth mode and the writable flag. */
    public void setMode(int mode, boolean write) throws RecordStoreException {
        commit(getIds(), copy(offsets), copy(lengths), -1, null, 0, mode, write, version, nextId, 0);
    }

    /**
     * The largest record an add could still take with the space the suite
     * has left (and the directory it keeps back).
     */
    public int largestAddable() {
        int available = IndexedRecordStoreManager.getSizeAvailable(vendor, suite) - (count + 1) * ENTRY;
        int low = 0;
        int high = available + size;
        if (available < 0 || growth(0, count + 1) > available) {
            return 0;
        }
        while (low < high) {
            int middle = low + (high - low + 1) / 2;
            if (growth(middle, count + 1) <= available) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low;
    }

    // The growth of the file a change with a fresh record of dataLength
    // bytes and a directory of n entries needs.
    private int growth(int dataLength, int n) {
        int[] places = place(dataLength, n * ENTRY);
        return Math.max(0, places[2] - size);
    }

    // Where a fresh record of dataLength bytes and a directory of dirLength
    // bytes go: {record offset, directory offset, end of the used space}.
    // Only space the current commit does not use is taken: the gaps
    // between its pieces first, then the end of the file.
    private int[] place(int dataLength, int dirLength) {
        int pieces = count + 1;
        int[] starts = new int[pieces + 2];
        int[] ends = new int[pieces + 2];
        int n = 0;
        starts[n] = 0;
        ends[n++] = HEADER;
        if (count > 0) {
            starts[n] = directory;
            ends[n++] = directory + count * ENTRY;
        }
        for (int i = 0; i < count; i++) {
            if (lengths[i] > 0) {
                starts[n] = offsets[i];
                ends[n++] = offsets[i] + lengths[i];
            }
        }
        sort(starts, ends, n);
        int dataAt = HEADER;
        int end = Math.max(size, HEADER);
        if (dataLength > 0) {
            dataAt = firstFit(starts, ends, n, dataLength);
            end = Math.max(end, dataAt + dataLength);
            // The directory must not take the record's place.
            starts[n] = dataAt;
            ends[n++] = dataAt + dataLength;
            sort(starts, ends, n);
        }
        int dirAt = HEADER;
        if (dirLength > 0) {
            dirAt = firstFit(starts, ends, n, dirLength);
            end = Math.max(end, dirAt + dirLength);
        }
        return new int[] {dataAt, dirAt, end};
    }

    // The first place of `length` free bytes: a gap between used pieces,
    // else behind the last piece (past the end of the file if need be).
    private static int firstFit(int[] starts, int[] ends, int n, int length) {
        int at = HEADER;
        for (int i = 0; i < n; i++) {
            if (starts[i] - at >= length) {
                return at;
            }
            at = Math.max(at, ends[i]);
        }
        return at;
    }

    private static void sort(int[] starts, int[] ends, int n) {
        for (int i = 1; i < n; i++) {
            int s = starts[i];
            int e = ends[i];
            int j = i - 1;
            while (j >= 0 && starts[j] > s) {
                starts[j + 1] = starts[j];
                ends[j + 1] = ends[j];
                j--;
            }
            starts[j + 1] = s;
            ends[j + 1] = e;
        }
    }

    // Commits the records (fresh: the index of the one whose bytes b holds
    // from off, or -1) when the growth and `reserve` more bytes fit the
    // suite's space.
    private void commit(int[] newIds, int[] newOffsets, int[] newLengths, int fresh, byte[] b, int off, int mode,
            boolean write, int newVersion, int newNextId, int reserve) throws RecordStoreException {
        int n = newIds.length;
        int dataLength = fresh >= 0 ? newLengths[fresh] : 0;
        int[] places = place(dataLength, n * ENTRY);
        int available = IndexedRecordStoreManager.getSizeAvailable(vendor, suite);
        if (places[2] - size > available - reserve) {
            throw new RecordStoreFullException("no room for " + (places[2] - size) + " more bytes");
        }
        if (fresh >= 0) {
            newOffsets[fresh] = dataLength > 0 ? places[0] : 0;
        }
        int dirAt = n > 0 ? places[1] : HEADER;
        byte[] entries = new byte[n * ENTRY];
        for (int i = 0; i < n; i++) {
            putInt(entries, i * ENTRY, newIds[i]);
            putInt(entries, i * ENTRY + 4, newOffsets[i]);
            putInt(entries, i * ENTRY + 8, newLengths[i]);
        }
        long now = System.currentTimeMillis();
        byte[] header = new byte[SLOT];
        int other = 1 - slot;
        fillSlot(header, 0, generation + 1, name, mode, write, newVersion, now, newNextId, dirAt, entries);
        IndexedRecordStoreManager.enableWrite(vendor, suite);
        try {
            if (dataLength > 0) {
                file.seek(places[0]);
                file.write(b, off, dataLength);
            }
            if (n > 0) {
                file.seek(dirAt);
                file.write(entries, 0, entries.length);
            }
            file.seek(other * SLOT);
            file.write(header, 0, SLOT);
        } catch (IOException e) {
            refreshSize();
            throw new RecordStoreException("record file " + kind + ": " + e.getMessage());
        } finally {
            IndexedRecordStoreManager.disableWrite(vendor, suite);
        }
        size = Math.max(size, places[2]);
        slot = other;
        generation++;
        authMode = mode;
        writable = write;
        version = newVersion;
        lastModified = now;
        nextId = newNextId;
        directory = dirAt;
        count = n;
        ids = newIds;
        offsets = newOffsets;
        lengths = newLengths;
    }

    private void refreshSize() {
        try {
            size = file.length();
        } catch (IOException e) {
            // The size stays as known: the next change is charged no less.
        }
    }

    private void fillSlot(byte[] header, int at, int g, String storeName, int mode, boolean write, int v,
            long modified, int next, int dir, byte[] entries) {
        putInt(header, at, MAGIC);
        putInt(header, at + 4, FORMAT);
        putInt(header, at + 8, g);
        putInt(header, at + 12, storeName.length());
        for (int i = 0; i < storeName.length(); i++) {
            char c = storeName.charAt(i);
            header[at + 16 + 2 * i] = (byte) (c >> 8);
            header[at + 17 + 2 * i] = (byte) c;
        }
        putInt(header, at + 80, mode);
        putInt(header, at + 84, write ? 1 : 0);
        putInt(header, at + 88, v);
        putInt(header, at + 92, (int) (modified >> 32));
        putInt(header, at + 96, (int) modified);
        putInt(header, at + 100, next);
        putInt(header, at + 104, dir);
        putInt(header, at + 108, entries.length / ENTRY);
        putInt(header, at + CRC_AT, crc(header, at, entries));
    }

    private static int[] copy(int[] a) {
        int[] c = new int[a.length];
        System.arraycopy(a, 0, c, 0, a.length);
        return c;
    }

    private static int crc(byte[] header, int at, byte[] entries) {
        int c = 0xFFFFFFFF;
        for (int i = at; i < at + CRC_AT; i++) {
            c = CRC_TABLE[(c ^ header[i]) & 0xFF] ^ (c >>> 8);
        }
        for (int i = 0; i < entries.length; i++) {
            c = CRC_TABLE[(c ^ entries[i]) & 0xFF] ^ (c >>> 8);
        }
        return ~c;
    }

    private static int[] crcTable() {
        int[] table = new int[256];
        for (int n = 0; n < 256; n++) {
            int c = n;
            for (int k = 0; k < 8; k++) {
                c = (c & 1) != 0 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
            }
            table[n] = c;
        }
        return table;
    }

    private static int getInt(byte[] b, int at) {
        return ((b[at] & 0xFF) << 24) | ((b[at + 1] & 0xFF) << 16) | ((b[at + 2] & 0xFF) << 8) | (b[at + 3] & 0xFF);
    }

    private static void putInt(byte[] b, int at, int v) {
        b[at] = (byte) (v >> 24);
        b[at + 1] = (byte) (v >> 16);
        b[at + 2] = (byte) (v >> 8);
        b[at + 3] = (byte) v;
    }
}
