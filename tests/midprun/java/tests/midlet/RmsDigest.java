package tests.midlet;

import javax.microedition.rms.RecordStore;

/**
 * One line that names the whole record-store state of the running suite:
 * each store (in listing order) with its version, next id and every
 * record's id, length and checksum.
 */
final class RmsDigest {
    private RmsDigest() {
    }

    static String of() throws Exception {
        String[] names = RecordStore.listRecordStores();
        StringBuffer out = new StringBuffer();
        for (int i = 0; names != null && i < names.length; i++) {
            RecordStore s = RecordStore.openRecordStore(names[i], false);
            out.append(names[i] + " v" + s.getVersion() + " n" + s.getNextRecordID() + ":");
            int last = s.getNextRecordID();
            for (int id = 1; id < last; id++) {
                byte[] data;
                try {
                    data = s.getRecord(id);
                } catch (javax.microedition.rms.InvalidRecordIDException e) {
                    continue;
                }
                out.append(" " + id + "/" + (data == null ? 0 : data.length) + "/" + sum(data));
            }
            out.append("; ");
            s.closeRecordStore();
        }
        return out.toString();
    }

    static int sum(byte[] data) {
        int h = 17;
        for (int i = 0; data != null && i < data.length; i++) {
            h = h * 31 + data[i];
        }
        return h;
    }

    // Record bytes of a length, different for each tag.
    static byte[] bytes(int length, int tag) {
        byte[] data = new byte[length];
        for (int i = 0; i < length; i++) {
            data[i] = (byte) (tag * 7 + i * 13);
        }
        return data;
    }
}
