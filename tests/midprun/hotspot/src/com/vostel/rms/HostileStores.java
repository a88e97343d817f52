package com.vostel.rms;

import java.io.File;
import java.io.FileOutputStream;
import java.io.IOException;
import java.nio.file.Files;
import java.util.ArrayList;
import java.util.Arrays;
import java.util.List;
import java.util.Random;

import javax.microedition.rms.RecordStoreException;

/**
 * Hostile store files on HotSpot, over the twins of the record file and
 * its manager: three store files are written (a single directory block;
 * three blocks; three blocks after deletes, sets and a merge, so with
 * gaps), each ending with a mode change so that both slots describe the
 * same records. Then seeded mutants of them are opened and read: bit
 * flips and overwritten bytes in the slots, the block table and the
 * blocks; cuts at every field and piece boundary and anywhere; swapped
 * slots; out-of-range counts, offsets, lengths and ids, also behind
 * recomputed CRCs; a block table past the end under a valid CRC. Each must
 * read back as its original or give RecordStoreException (a file cut
 * below the header area holds no store), nothing else, and stay
 * byte-identical.
 *
 * Usage: HostileStores SEED COUNT; prints "N mutants, F failures" after
 * the first failures' descriptions. The files are written in a fresh
 * directory in /dev/shm when there is one, else in the temporary
 * directory, and removed at the end.
 */
public final class HostileStores {
    private static final int SLOT = 128;
    private static final int HEADER = 256;
    private static final int ENTRY = 12;
    private static final int CRC_AT = 112;
    // Field offsets of a slot, then the slot's end.
    private static final int[] FIELDS = {0, 4, 8, 12, 16, 80, 84, 88, 92, 100, 104, 108, 112, 116, 128};

    private final Random rng;
    private final File dir;
    private int failures;

    private HostileStores(long seed, File dir) {
        this.rng = new Random(seed);
        this.dir = dir;
    }

    public static void main(String[] args) throws Exception {
        File shm = new File("/dev/shm");
        File work = (shm.isDirectory() ? Files.createTempDirectory(shm.toPath(), "rms")
                : Files.createTempDirectory("rms")).toFile();
        HostileStores run = new HostileStores(Long.parseLong(args[0]), work);
        try {
            run.run(Integer.parseInt(args[1]));
        } finally {
            File[] files = work.listFiles();
            for (int i = 0; files != null && i < files.length; i++) {
                files[i].delete();
            }
            work.delete();
        }
        System.exit(run.failures == 0 ? 0 : 1);
    }

    private void run(int count) throws Exception {
        byte[][] bases = {base(0), base(1), base(2)};
        String[] expected = new String[bases.length];
        for (int b = 0; b < bases.length; b++) {
            expected[b] = read(bases[b]);
            if (expected[b] == null || !expected[b].startsWith("v")) {
                throw new IllegalStateException("base " + b + " does not read back: " + expected[b]);
            }
        }
        for (int i = 0; i < count; i++) {
            int b = i % bases.length;
            String[] what = new String[1];
            byte[] mutant = mutate(bases[b], what);
            String got = read(mutant);
            boolean ok = got != null && (got.equals(expected[b]) || got.equals("RecordStoreException")
                    || (got.equals("none") && mutant.length < HEADER));
            if (!ok) {
                fail("mutant " + i + " (" + what[0] + ") of base " + b + ": read " + got);
            }
        }
        System.out.println(count + " mutants, " + failures + " failures");
    }

    private void fail(String line) {
        if (failures++ < 10) {
            System.out.println(line);
        }
    }

    // A store file: kind 0 four records in one block, kind 1 forty in
    // three blocks, kind 2 the forty after deletes, sets and a merge.
    private byte[] base(int kind) throws Exception {
        File f = new File(dir, "base" + kind);
        IndexedRecordStoreManager.quota = 10240;
        RandomAccessFile file = new RandomAccessFile(f.getPath(), RandomAccessFile.CREATE);
        RecordFile store = RecordFile.create(file, ".rs1", "v", "s", "h" + kind, 0, true);
        int[] sizes = {0, 5, 40, 300};
        for (int i = 0; i < sizes.length; i++) {
            store.add(bytes(sizes[i], kind * 10 + i), 0, sizes[i]);
        }
        for (int i = 0; kind > 0 && i < 36; i++) {
            store.add(bytes(i % 7, 100 + i), 0, i % 7);
        }
        if (kind == 2) {
            int[] gone = {3, 4, 5, 20, 21, 22, 23, 24, 25, 26, 27, 28};
            for (int i = 0; i < gone.length; i++) {
                store.delete(store.indexOf(gone[i]));
            }
            store.set(store.indexOf(10), bytes(70, 7), 0, 70);
            store.set(store.indexOf(2), bytes(1, 8), 0, 1);
        }
        store.setMode(1, false);
        file.close();
        return Files.readAllBytes(f.toPath());
    }

    private static byte[] bytes(int length, int seed) {
        byte[] b = new byte[length];
        for (int i = 0; i < length; i++) {
            b[i] = (byte) (seed * 31 + i * 7);
        }
        return b;
    }

    // What the file reads back as: "v.. n..: id/length/sum ...", "none"
    // (no store), "RecordStoreException", or any other throwable's class;
    // "changed" when reading altered the file.
    private String read(byte[] data) throws IOException {
        File f = new File(dir, "mutant");
        try (FileOutputStream out = new FileOutputStream(f)) {
            out.write(data);
        }
        String got;
        RandomAccessFile file = new RandomAccessFile(f.getPath(), RandomAccessFile.READ_WRITE);
        try {
            RecordFile store = RecordFile.load(file, ".rs1", "v", "s");
            got = store == null ? "none" : describe(store);
        } catch (RecordStoreException e) {
            got = "RecordStoreException";
        } catch (Throwable e) {
            got = e.toString();
        } finally {
            file.close();
        }
        return Arrays.equals(Files.readAllBytes(f.toPath()), data) ? got : "changed";
    }

    private static String describe(RecordFile store) throws RecordStoreException {
        StringBuilder out = new StringBuilder("v" + store.getVersion() + " n" + store.getNextId() + ":");
        int[] ids = store.getIds();
        for (int i = 0; i < ids.length; i++) {
            byte[] b = new byte[store.getLength(i)];
            store.read(i, b, 0);
            out.append(" " + ids[i] + "/" + b.length + "/" + Arrays.hashCode(b));
        }
        return out.toString();
    }

    // One seeded mutant of the file; its description in what[0].
    private byte[] mutate(byte[] data, String[] what) {
        byte[] b = data.clone();
        int slot = getInt(data, SLOT + 8) > getInt(data, 8) ? SLOT : 0;
        int table = getInt(data, slot + 104);
        int blocks = getInt(data, slot + 108);
        List<int[]> pieces = new ArrayList<int[]>();
        pieces.add(new int[] {0, HEADER});
        pieces.add(new int[] {table, table + blocks * ENTRY});
        for (int i = 0; i < blocks; i++) {
            int at = getInt(data, table + i * ENTRY);
            pieces.add(new int[] {at, at + getInt(data, table + i * ENTRY + 4) * ENTRY});
        }
        int[] piece = pieces.get(rng.nextInt(pieces.size()));
        int block = rng.nextInt(blocks);
        int blockAt = getInt(data, table + block * ENTRY);
        int entries = getInt(data, table + block * ENTRY + 4);
        int[] bad = {-1, 0x7FFFFFFF, 0x80000000, data.length, data.length - 1};
        switch (rng.nextInt(9)) {
            case 0: {
                int flips = 1 + rng.nextInt(3);
                StringBuilder d = new StringBuilder("flips");
                for (int i = 0; i < flips; i++) {
                    int at = piece[0] + rng.nextInt(piece[1] - piece[0]);
                    int bit = rng.nextInt(8);
                    b[at] ^= (byte) (1 << bit);
                    d.append(" " + at + "." + bit);
                }
                what[0] = d.toString();
                return b;
            }
            case 1: {
                int length = 1 + rng.nextInt(16);
                int at = piece[0] + rng.nextInt(Math.max(1, piece[1] - piece[0] - length));
                for (int i = 0; i < length && at + i < b.length; i++) {
                    b[at + i] = (byte) rng.nextInt();
                }
                what[0] = length + " bytes overwritten at " + at;
                return b;
            }
            case 2: {
                List<Integer> cuts = new ArrayList<Integer>();
                for (int s = 0; s < 2; s++) {
                    for (int i = 0; i < FIELDS.length; i++) {
                        cuts.add(s * SLOT + FIELDS[i]);
                    }
                }
                for (int[] p : pieces) {
                    cuts.add(p[0]);
                    cuts.add(p[1]);
                }
                cuts.add(rng.nextInt(data.length));
                int cut = Math.min(cuts.get(rng.nextInt(cuts.size())), data.length - 1);
                what[0] = "cut " + cut;
                return Arrays.copyOf(data, cut);
            }
            case 3:
                System.arraycopy(data, SLOT, b, 0, SLOT);
                System.arraycopy(data, 0, b, SLOT, SLOT);
                what[0] = "swapped slots";
                return b;
            case 4:
            case 5: {
                boolean reseal = rng.nextBoolean();
                int field = rng.nextBoolean() ? 104 : 108;
                int value = bad[rng.nextInt(bad.length)];
                boolean both = rng.nextBoolean();
                for (int s = 0; s < 2; s++) {
                    if (both || s * SLOT == slot) {
                        putInt(b, s * SLOT + field, value);
                        if (reseal) {
                            reseal(b, s * SLOT);
                        }
                    }
                }
                what[0] = (field == 104 ? "block table " : "block count ") + value + (both ? " in both slots" : "")
                        + (reseal ? ", valid CRC" : "");
                return b;
            }
            case 6: {
                // A block's place or entry count out of range, behind a valid CRC.
                boolean count = rng.nextBoolean();
                int[] counts = {0, 17, -1, 0x7FFFFFFF};
                int value = count ? counts[rng.nextInt(counts.length)] : bad[rng.nextInt(bad.length)];
                putInt(b, table + block * ENTRY + (count ? 4 : 0), value);
                reseal(b, 0);
                reseal(b, SLOT);
                what[0] = "block " + block + (count ? " count " : " offset ") + value + ", valid CRC";
                return b;
            }
            case 7: {
                // A record's id, place or length out of range, behind valid CRCs.
                int entry = blockAt + ENTRY * rng.nextInt(entries);
                int field = 4 * rng.nextInt(3);
                int value;
                if (field == 0) {
                    int[] ids = {0, -1, getInt(data, slot + 100), getInt(data, entry - (entry > blockAt ? ENTRY : 0))};
                    value = ids[rng.nextInt(entry > blockAt ? 4 : 3)];
                } else if (field == 4 && getInt(data, entry + 8) == 0) {
                    field = 8;
                    value = bad[rng.nextInt(3)];
                } else {
                    // Not size - 1 (a 1-byte record may lie there), but 0:
                    // the slots are no record.
                    int[] places = {-1, 0x7FFFFFFF, 0x80000000, data.length, 0};
                    value = places[rng.nextInt(field == 4 ? 5 : 4)];
                }
                putInt(b, entry + field, value);
                resealBlock(b, table, block, blockAt, entries);
                what[0] = "record entry " + entry + " field " + field + " = " + value + ", valid CRCs";
                return b;
            }
            default: {
                for (int s = 0; s < 2; s++) {
                    putInt(b, s * SLOT + 104, data.length - ENTRY);
                    putInt(b, s * SLOT + 108, 2);
                    reseal(b, s * SLOT);
                }
                what[0] = "block table out of range, valid CRC";
                return b;
            }
        }
    }

    // The CRC of the slot at `at` over its block table as the bytes now
    // have it (a table out of the file: over what lies inside).
    private static void reseal(byte[] b, int at) {
        int table = getInt(b, at + 104);
        long n = (long) getInt(b, at + 108) * ENTRY;
        java.util.zip.CRC32 crc = new java.util.zip.CRC32();
        crc.update(b, at, CRC_AT);
        if (table >= 0 && table < b.length && n > 0) {
            crc.update(b, table, (int) Math.min(n, b.length - table));
        }
        putInt(b, at + CRC_AT, (int) crc.getValue());
    }

    private static void resealBlock(byte[] b, int table, int block, int blockAt, int entries) {
        java.util.zip.CRC32 crc = new java.util.zip.CRC32();
        crc.update(b, blockAt, entries * ENTRY);
        putInt(b, table + block * ENTRY + 8, (int) crc.getValue());
        reseal(b, 0);
        reseal(b, SLOT);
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
