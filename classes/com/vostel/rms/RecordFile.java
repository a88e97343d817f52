package com.vostel.rms;

import java.io.IOException;

import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;

/**
 * One record store in one record file, every change committed whole.
 *
 * <pre>
 *   0          128        256
 *   | slot 0   | slot 1   | records, directory blocks, block tables ... |
 *
 *   slot (128 bytes, numbers big-endian):
 *     0 magic "VSRS"     4 format (2)          8 generation
 *    12 name length     16 name (32 UTF-16 units)
 *    80 auth mode       84 writable (0/1)     88 version
 *    92 last modified (8 bytes)              100 next record id
 *   104 block table offset                   108 block count
 *   112 CRC-32 over bytes 0..111 and the block table; 116..127 zero
 *
 *   block table: one entry a directory block, in record id order
 *     {block offset, entry count (1..16), CRC-32 of the block} (12 bytes)
 *   directory block: one entry {id, offset, length} (12 bytes) a record,
 *     ids ascending within and across the blocks
 * </pre>
 *
 * The directory is cut into blocks of at most 16 entries, so a change
 * writes its record data, the one block it alters (an add: the last; a
 * delete may merge a block with its neighbour) and the small block table,
 * never the whole directory. These go only into space the current commit
 * does not use (gaps left by earlier commits first, then the end of the
 * file); then the other slot is written with the next generation. Opening
 * takes the valid slot with the higher generation, so a process killed at
 * any point leaves either the old or the new commit. The growth a change
 * needs is known before its first write: when the suite's space does not
 * cover it, nothing is written. An add also keeps back the space of one
 * full block and of the block table it leaves, so that a store at the
 * quota can still delete records and set them to sizes the freed space
 * holds.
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
    private static final int FORMAT = 2;
    private static final int ENTRY = 12;
    private static final int BLOCK = 16;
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
    private int table;
    private int count;
    private int[] ids = new int[0];
    private int[] offsets = new int[0];
    private int[] lengths = new int[0];
    // The directory blocks, in id order: where each lies, its entries, its CRC.
    private int[] blockOffsets = new int[0];
    private int[] blockCounts = new int[0];
    private int[] blockCrcs = new int[0];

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
            // The newer slot first; the older rules when the newer is torn.
            int newer = getInt(header, SLOT + 8) > getInt(header, 8) ? 1 : 0;
            String[] faults = new String[2];
            for (int i = 0; i < 2; i++) {
                int s = i == 0 ? newer : 1 - newer;
                faults[s] = store.parse(header, s);
                if (faults[s] == null) {
                    return store;
                }
            }
            throw new RecordStoreException("record file " + kind + ": " + faults[0] + "; " + faults[1]);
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
        store.name = name;
        store.authMode = authMode;
        store.writable = writable;
        store.nextId = 1;
        store.table = HEADER;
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

    // Takes the slot s when it is valid, with its block table and blocks
    // read and checked; otherwise its fault, and nothing changes.
    private String parse(byte[] header, int s) throws IOException {
        int at = s * SLOT;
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
        int tableAt = getInt(header, at + 104);
        int blocks = getInt(header, at + 108);
        if (nameLength < 1 || nameLength > MAX_NAME || mode < 0 || mode > 1 || write < 0 || write > 1 || next < 1) {
            return "bad fields";
        }
        if (!inFile(tableAt, blocks)) {
            return "directory out of range";
        }
        byte[] entries = new byte[blocks * ENTRY];
        file.seek(tableAt);
        file.readFully(entries, 0, entries.length);
        if (crc(header, at, entries) != getInt(header, at + CRC_AT)) {
            return "bad checksum";
        }
        int[] bOffsets = new int[blocks];
        int[] bCounts = new int[blocks];
        int[] bCrcs = new int[blocks];
        int n = 0;
        for (int b = 0; b < blocks; b++) {
            bOffsets[b] = getInt(entries, b * ENTRY);
            bCounts[b] = getInt(entries, b * ENTRY + 4);
            bCrcs[b] = getInt(entries, b * ENTRY + 8);
            if (bCounts[b] < 1 || bCounts[b] > BLOCK || !inFile(bOffsets[b], bCounts[b])) {
                return "directory block out of range";
            }
            n += bCounts[b];
        }
        int[] newIds = new int[n];
        int[] newOffsets = new int[n];
        int[] newLengths = new int[n];
        int last = 0;
        int i = 0;
        byte[] block = new byte[BLOCK * ENTRY];
        for (int b = 0; b < blocks; b++) {
            int length = bCounts[b] * ENTRY;
            file.seek(bOffsets[b]);
            file.readFully(block, 0, length);
            if (blockCrc(block, length) != bCrcs[b]) {
                return "bad directory block checksum";
            }
            for (int e = 0; e < length; e += ENTRY, i++) {
                int id = getInt(block, e);
                int offset = getInt(block, e + 4);
                int recordLength = getInt(block, e + 8);
                if (id <= last || id >= next || recordLength < 0
                        || (recordLength > 0 && (offset < HEADER || (long) offset + recordLength > size))) {
                    return "bad record entry";
                }
                last = id;
                newIds[i] = id;
                newOffsets[i] = offset;
                newLengths[i] = recordLength;
            }
        }
        slot = s;
        generation = getInt(header, at + 8);
        char[] chars = new char[nameLength];
        for (int c = 0; c < chars.length; c++) {
            chars[c] = (char) (((header[at + 16 + 2 * c] & 0xFF) << 8) | (header[at + 17 + 2 * c] & 0xFF));
        }
        name = new String(chars);
        authMode = mode;
        writable = write == 1;
        version = getInt(header, at + 88);
        lastModified = ((long) getInt(header, at + 92) << 32) | (getInt(header, at + 96) & 0xFFFFFFFFL);
        nextId = next;
        table = tableAt;
        count = n;
        ids = newIds;
        offsets = newOffsets;
        lengths = newLengths;
        blockOffsets = bOffsets;
        blockCounts = bCounts;
        blockCrcs = bCrcs;
        return null;
    }

    // Whether n entries from `at` lie in the file behind the header area.
    private boolean inFile(int at, int n) {
        return n >= 0 && n <= size / ENTRY && at >= HEADER && (long) at + (long) n * ENTRY <= size;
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
        int[] plan = planAdd();
        commit(newIds, newOffsets, newLengths, count, b, off, plan, authMode, writable, version + 1, nextId + 1,
                true);
        return id;
    }

    /** Replaces the record at the index with the bytes. */
    public void set(int index, byte[] b, int off, int len) throws RecordStoreException {
        int[] newLengths = copy(lengths);
        newLengths[index] = len;
        int block = blockOf(index);
        commit(getIds(), copy(offsets), newLengths, index, b, off, new int[] {block, 1, blockCounts[block]},
                authMode, writable, version + 1, nextId, false);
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
        // The block loses the entry; a block left empty goes, and one that
        // fits together with a neighbour is merged with it.
        int block = blockOf(index);
        int left = blockCounts[block] - 1;
        int[] plan;
        if (left == 0) {
            plan = new int[] {block, 1, 0};
        } else if (block + 1 < blockCounts.length && left + blockCounts[block + 1] <= BLOCK) {
            plan = new int[] {block, 2, left + blockCounts[block + 1]};
        } else if (block > 0 && blockCounts[block - 1] + left <= BLOCK) {
            plan = new int[] {block - 1, 2, blockCounts[block - 1] + left};
        } else {
            plan = new int[] {block, 1, left};
        }
        commit(newIds, newOffsets, newLengths, -1, null, 0, plan, authMode, writable, version + 1, nextId, false);
    }

    /** Changes the auth mode and the writable flag. */
    public void setMode(int mode, boolean write) throws RecordStoreException {
        commit(getIds(), copy(offsets), copy(lengths), -1, null, 0, new int[] {0, 0, 0}, mode, write, version,
                nextId, false);
    }

    /**
     * The largest record an add could still take with the space the suite
     * has left (and the space it keeps back).
     */
    public int largestAddable() {
        int[] plan = planAdd();
        int available = IndexedRecordStoreManager.getSizeAvailable(vendor, suite);
        if (growth(0, plan) > available) {
            return 0;
        }
        int low = 0;
        int high = available + size;
        while (low < high) {
            int middle = low + (high - low + 1) / 2;
            if (growth(middle, plan) <= available) {
                low = middle;
            } else {
                high = middle - 1;
            }
        }
        return low;
    }

    // The block change of an add, as a plan {first block replaced, blocks
    // replaced, entries of the new block}: the last block takes the entry
    // while it has room, else a new block of one entry follows it.
    private int[] planAdd() {
        int last = blockCounts.length - 1;
        if (last >= 0 && blockCounts[last] < BLOCK) {
            return new int[] {last, 1, blockCounts[last] + 1};
        }
        return new int[] {last + 1, 0, 1};
    }

    // The fresh pieces of a change: its record data, its new block, its
    // new block table, and for an add (reserve) the room kept back for a
    // full block and a table of the blocks it leaves, which any later
    // delete or same-size set needs for its own new directory pieces.
    private int[] pieces(int dataLength, int[] plan, boolean reserve) {
        int tableLength = tableLength(plan);
        if (!reserve) {
            return new int[] {dataLength, plan[2] * ENTRY, tableLength};
        }
        return new int[] {dataLength, plan[2] * ENTRY, tableLength, BLOCK * ENTRY, blocksAfter(plan) * ENTRY};
    }

    private int blocksAfter(int[] plan) {
        return blockCounts.length - plan[1] + (plan[2] > 0 ? 1 : 0);
    }

    // The block that holds the entry at the index.
    private int blockOf(int index) {
        int first = 0;
        for (int b = 0; b < blockCounts.length; b++) {
            first += blockCounts[b];
            if (index < first) {
                return b;
            }
        }
        throw new IllegalStateException();
    }

    // The growth of the file an add of a record of dataLength bytes with
    // the block plan needs, with its room kept back.
    private int growth(int dataLength, int[] plan) {
        int[] pieces = pieces(dataLength, plan, true);
        return Math.max(0, place(pieces)[pieces.length] - size);
    }

    // The bytes of the new block table of the plan: none when the blocks
    // stay as they are (the current table serves) or when none is left.
    private int tableLength(int[] plan) {
        return plan[1] == 0 && plan[2] == 0 ? 0 : blocksAfter(plan) * ENTRY;
    }

    // Where fresh pieces of the given lengths go, in order (a piece of 0
    // bytes gets none), and the end of the used space after them. Only
    // space the current commit does not use is taken: the gaps between
    // its pieces first, then the end of the file.
    private int[] place(int[] pieces) {
        int blocks = blockCounts.length;
        int[] starts = new int[count + blocks + pieces.length + 2];
        int[] ends = new int[starts.length];
        int n = 0;
        starts[n] = 0;
        ends[n++] = HEADER;
        if (blocks > 0) {
            starts[n] = table;
            ends[n++] = table + blocks * ENTRY;
        }
        for (int b = 0; b < blocks; b++) {
            starts[n] = blockOffsets[b];
            ends[n++] = blockOffsets[b] + blockCounts[b] * ENTRY;
        }
        for (int i = 0; i < count; i++) {
            if (lengths[i] > 0) {
                starts[n] = offsets[i];
                ends[n++] = offsets[i] + lengths[i];
            }
        }
        sort(starts, ends, n);
        int[] places = new int[pieces.length + 1];
        int end = Math.max(size, HEADER);
        for (int p = 0; p < pieces.length; p++) {
            places[p] = HEADER;
            if (pieces[p] > 0) {
                places[p] = firstFit(starts, ends, n, pieces[p]);
                end = Math.max(end, places[p] + pieces[p]);
                // Later pieces must not take this one's place.
                starts[n] = places[p];
                ends[n++] = places[p] + pieces[p];
                sort(starts, ends, n);
            }
        }
        places[pieces.length] = end;
        return places;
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
    // from off, or -1) with the blocks changed as the plan says, when the
    // growth (with the room an add keeps back) fits the suite's space.
    private void commit(int[] newIds, int[] newOffsets, int[] newLengths, int fresh, byte[] b, int off, int[] plan,
            int mode, boolean write, int newVersion, int newNextId, boolean reserve) throws RecordStoreException {
        int dataLength = fresh >= 0 ? newLengths[fresh] : 0;
        int blockLength = plan[2] * ENTRY;
        int tableLength = tableLength(plan);
        int[] pieces = pieces(dataLength, plan, reserve);
        int[] places = place(pieces);
        int growth = places[pieces.length] - size;
        if (growth > IndexedRecordStoreManager.getSizeAvailable(vendor, suite)) {
            throw new RecordStoreFullException("no room for " + growth + " more bytes");
        }
        if (fresh >= 0) {
            newOffsets[fresh] = dataLength > 0 ? places[0] : 0;
        }
        // The new block holds the entries from the first replaced block's start.
        int first = 0;
        for (int i = 0; i < plan[0]; i++) {
            first += blockCounts[i];
        }
        byte[] block = new byte[blockLength];
        for (int i = 0; i < plan[2]; i++) {
            putInt(block, i * ENTRY, newIds[first + i]);
            putInt(block, i * ENTRY + 4, newOffsets[first + i]);
            putInt(block, i * ENTRY + 8, newLengths[first + i]);
        }
        int blocks = blocksAfter(plan);
        int[] newBlockOffsets = new int[blocks];
        int[] newBlockCounts = new int[blocks];
        int[] newBlockCrcs = new int[blocks];
        for (int i = 0, j = 0; i < blockCounts.length; i++) {
            if (i == plan[0] && plan[2] > 0) {
                newBlockOffsets[j] = places[1];
                newBlockCounts[j] = plan[2];
                newBlockCrcs[j++] = blockCrc(block, blockLength);
            }
            if (i < plan[0] || i >= plan[0] + plan[1]) {
                newBlockOffsets[j] = blockOffsets[i];
                newBlockCounts[j] = blockCounts[i];
                newBlockCrcs[j++] = blockCrcs[i];
            }
        }
        if (plan[0] == blockCounts.length && plan[2] > 0) {
            newBlockOffsets[blocks - 1] = places[1];
            newBlockCounts[blocks - 1] = plan[2];
            newBlockCrcs[blocks - 1] = blockCrc(block, blockLength);
        }
        byte[] entries = new byte[blocks * ENTRY];
        for (int i = 0; i < blocks; i++) {
            putInt(entries, i * ENTRY, newBlockOffsets[i]);
            putInt(entries, i * ENTRY + 4, newBlockCounts[i]);
            putInt(entries, i * ENTRY + 8, newBlockCrcs[i]);
        }
        int tableAt = tableLength > 0 ? places[2] : blocks > 0 ? table : HEADER;
        long now = System.currentTimeMillis();
        byte[] header = new byte[SLOT];
        int other = 1 - slot;
        fillSlot(header, 0, generation + 1, name, mode, write, newVersion, now, newNextId, tableAt, entries);
        IndexedRecordStoreManager.enableWrite(vendor, suite);
        try {
            if (dataLength > 0) {
                file.seek(places[0]);
                file.write(b, off, dataLength);
            }
            if (blockLength > 0) {
                file.seek(places[1]);
                file.write(block, 0, blockLength);
            }
            if (tableLength > 0) {
                file.seek(tableAt);
                file.write(entries, 0, tableLength);
            }
            file.seek(other * SLOT);
            file.write(header, 0, SLOT);
        } catch (IOException e) {
            refreshSize();
            throw new RecordStoreException("record file " + kind + ": " + e.getMessage());
        } finally {
            IndexedRecordStoreManager.disableWrite(vendor, suite);
        }
        for (int p = 0; p < 3; p++) {
            if (pieces[p] > 0) {
                size = Math.max(size, places[p] + pieces[p]);
            }
        }
        slot = other;
        generation++;
        authMode = mode;
        writable = write;
        version = newVersion;
        lastModified = now;
        nextId = newNextId;
        table = tableAt;
        count = newIds.length;
        ids = newIds;
        offsets = newOffsets;
        lengths = newLengths;
        blockOffsets = newBlockOffsets;
        blockCounts = newBlockCounts;
        blockCrcs = newBlockCrcs;
    }

    private void refreshSize() {
        try {
            size = file.length();
        } catch (IOException e) {
            // The size stays as known: the next change is charged no less.
        }
    }

    private void fillSlot(byte[] header, int at, int g, String storeName, int mode, boolean write, int v,
            long modified, int next, int tableAt, byte[] entries) {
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
        putInt(header, at + 104, tableAt);
        putInt(header, at + 108, entries.length / ENTRY);
        putInt(header, at + CRC_AT, crc(header, at, entries));
    }

    private static int[] copy(int[] a) {
        int[] c = new int[a.length];
        System.arraycopy(a, 0, c, 0, a.length);
        return c;
    }

    // The CRC-32 of a slot's first bytes followed by its block table.
    private static int crc(byte[] header, int at, byte[] entries) {
        return ~update(update(0xFFFFFFFF, header, at, at + CRC_AT), entries, 0, entries.length);
    }

    private static int blockCrc(byte[] block, int length) {
        return ~update(0xFFFFFFFF, block, 0, length);
    }

    private static int update(int c, byte[] b, int from, int to) {
        for (int i = from; i < to; i++) {
            c = CRC_TABLE[(c ^ b[i]) & 0xFF] ^ (c >>> 8);
        }
        return c;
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
