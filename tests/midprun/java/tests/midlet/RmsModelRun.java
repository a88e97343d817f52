package tests.midlet;

import java.util.Hashtable;
import java.util.Random;
import java.util.Vector;

import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordComparator;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordFilter;
import javax.microedition.rms.RecordListener;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreFullException;

/**
 * A seeded random sequence of record-store calls checked against an
 * in-memory model of the record store's rules: stores opened, created,
 * closed and deleted (at most three; the open count; a closed handle
 * refused), records added, set, deleted and read (ids from 1, never
 * reused; the version up by one each change; an empty record reads as
 * null; a short buffer refused), enumerations with and without a filter
 * and a comparator, kept updated or not, rebuilt and reset, and the
 * listeners' calls. The space the store reports decides a full store: a
 * record no larger than it must be added, a larger one refused with
 * nothing changed (at a room of 0 even an empty record may be refused).
 *
 * Each call prints one line "N CALL: OUTCOME"; a difference from the
 * model prints "mismatch: ..." after it, and the end "model: N calls,
 * M mismatches". The lines are the same on every VM that runs the
 * sequence correctly.
 */
final class RmsModelRun {
    private static final String[] NAMES = {"m0", "m1", "m2", "m3"};

    /** One store of the model. */
    private static final class Model {
        final Vector ids = new Vector();
        final Hashtable data = new Hashtable();
        int nextId = 1;
        int version;
        int opens;
    }

    private final Random random;
    private final Hashtable stores = new Hashtable();
    private final RecordStore[] handles = new RecordStore[NAMES.length];
    private final StringBuffer heard = new StringBuffer();
    private final StringBuffer expected = new StringBuffer();
    private int step;
    private int mismatches;

    private RmsModelRun(long seed) {
        random = new Random(seed);
    }

    static void run(long seed, int calls) {
        RmsModelRun run = new RmsModelRun(seed);
        for (; run.step < calls; run.step++) {
            try {
                run.call();
            } catch (Exception e) {
                run.mismatch("unexpected " + e);
            }
        }
        System.out.println("model: " + calls + " calls, " + run.mismatches + " mismatches");
    }

    private void say(String call, String outcome) {
        System.out.println(step + " " + call + ": " + outcome);
    }

    private void mismatch(String what) {
        mismatches++;
        System.out.println("mismatch: " + what);
    }

    private static String name(Throwable e) {
        String n = e.getClass().getName();
        return n.substring(n.lastIndexOf('.') + 1);
    }

    private void expect(String call, String got, String want) {
        say(call, got);
        if (!got.equals(want)) {
            mismatch("expected " + want);
        }
    }

    private void call() throws Exception {
        int s = random.nextInt(NAMES.length);
        String name = NAMES[s];
        Model m = (Model) stores.get(name);
        RecordStore h = handles[s];
        boolean open = m != null && m.opens > 0;
        int kind = random.nextInt(20);
        if (kind < 2) {
            openStore(s, random.nextInt(4) != 0);
        } else if (kind < 3) {
            closeStore(s);
        } else if (kind < 4) {
            deleteStore(s);
        } else if (!open) {
            if (h != null) {
                String got;
                try {
                    got = "" + h.getNumRecords();
                } catch (Exception e) {
                    got = name(e);
                }
                expect("records of closed " + name, got, "RecordStoreNotOpenException");
            } else {
                openStore(s, true);
            }
        } else if (kind < 10) {
            add(name, h, m);
        } else if (kind < 13) {
            set(name, h, m);
        } else if (kind < 15) {
            delete(name, h, m);
        } else if (kind < 17) {
            get(name, h, m);
        } else {
            enumerate(name, h, m);
        }
        checkEvents();
        m = (Model) stores.get(name);
        if (m != null && m.opens > 0) {
            check(name, handles[s], m);
        }
    }

    private void openStore(int s, boolean create) {
        String name = NAMES[s];
        Model m = (Model) stores.get(name);
        String want;
        if (m != null) {
            want = "open";
        } else if (!create) {
            want = "RecordStoreNotFoundException";
        } else if (stores.size() == 3) {
            want = "RecordStoreFullException";
        } else {
            want = "created";
        }
        String got;
        try {
            RecordStore h = RecordStore.openRecordStore(name, create);
            got = m == null ? "created" : "open";
            if (m != null && m.opens > 0 && h != handles[s]) {
                got = "another object";
            }
            if (m == null) {
                m = new Model();
                stores.put(name, m);
            }
            if (m.opens++ == 0) {
                handles[s] = h;
                h.addRecordListener(new Listener(name));
            }
        } catch (Exception e) {
            got = name(e);
        }
        // Creation may find the space spent by stores deleted in this run.
        if (got.equals("RecordStoreFullException") && want.equals("created")) {
            want = got;
        }
        expect("open " + name + (create ? " create" : ""), got, want);
    }

    private void closeStore(int s) {
        String name = NAMES[s];
        Model m = (Model) stores.get(name);
        if (m == null || handles[s] == null) {
            return;
        }
        String want = m.opens > 0 ? "closed" : "RecordStoreNotOpenException";
        String got;
        try {
            handles[s].closeRecordStore();
            got = "closed";
            m.opens--;
        } catch (Exception e) {
            got = name(e);
        }
        expect("close " + name, got, want);
    }

    private void deleteStore(int s) {
        String name = NAMES[s];
        Model m = (Model) stores.get(name);
        String want = m == null ? "RecordStoreNotFoundException" : m.opens > 0 ? "RecordStoreException" : "deleted";
        String got;
        try {
            RecordStore.deleteRecordStore(name);
            got = "deleted";
            stores.remove(name);
            handles[s] = null;
        } catch (Exception e) {
            got = name(e);
        }
        expect("delete store " + name, got, want);
    }

    private static byte[] bytes(int length, int seed) {
        byte[] b = new byte[length];
        for (int i = 0; i < length; i++) {
            b[i] = (byte) (seed + i * 13);
        }
        return b;
    }

    private int length() {
        int k = random.nextInt(20);
        return k == 0 ? 1500 : k < 3 ? 300 : random.nextInt(65);
    }

    private void add(String name, RecordStore h, Model m) throws Exception {
        int length = length();
        int room = h.getSizeAvailable();
        String want = length <= room ? "id " + m.nextId : "RecordStoreFullException";
        String got;
        try {
            got = "id " + h.addRecord(bytes(length, step), 0, length);
            Integer id = new Integer(m.nextId++);
            m.ids.addElement(id);
            m.data.put(id, bytes(length, step));
            m.version++;
            expected.append(" added " + name + " " + id);
        } catch (RecordStoreFullException e) {
            got = "RecordStoreFullException";
        }
        // No room at all: even an empty record may not fit.
        if (room == 0 && got.equals("RecordStoreFullException")) {
            want = got;
        }
        expect("add " + name + " " + length + " room " + room, got, want);
    }

    private int pickId(Model m) {
        // Mostly a record of the store, sometimes one deleted or never made.
        if (m.ids.size() > 0 && random.nextInt(6) != 0) {
            return ((Integer) m.ids.elementAt(random.nextInt(m.ids.size()))).intValue();
        }
        return random.nextInt(m.nextId + 1);
    }

    private void set(String name, RecordStore h, Model m) throws Exception {
        int id = pickId(m);
        int length = length();
        int room = h.getSizeAvailable();
        Integer key = new Integer(id);
        boolean exists = m.data.get(key) != null;
        String want = !exists ? "InvalidRecordIDException" : "set";
        String got;
        try {
            h.setRecord(id, bytes(length, step), 0, length);
            got = "set";
            m.data.put(key, bytes(length, step));
            m.version++;
            expected.append(" changed " + name + " " + id);
        } catch (Exception e) {
            got = name(e);
        }
        // A record larger than the room may not fit.
        if (exists && length > room && got.equals("RecordStoreFullException")) {
            want = got;
        }
        expect("set " + name + " " + id + " " + length, got, want);
    }

    private void delete(String name, RecordStore h, Model m) {
        int id = pickId(m);
        Integer key = new Integer(id);
        String want = m.data.get(key) == null ? "InvalidRecordIDException" : "deleted";
        String got;
        try {
            h.deleteRecord(id);
            got = "deleted";
            m.data.remove(key);
            m.ids.removeElement(key);
            m.version++;
            expected.append(" deleted " + name + " " + id);
        } catch (Exception e) {
            got = name(e);
        }
        expect("delete " + name + " " + id, got, want);
    }

    private void get(String name, RecordStore h, Model m) {
        int id = pickId(m);
        byte[] data = (byte[]) m.data.get(new Integer(id));
        boolean shortBuffer = data != null && data.length > 0 && random.nextInt(4) == 0;
        String want = data == null ? "InvalidRecordIDException"
                : shortBuffer ? "ArrayIndexOutOfBoundsException" : text(data);
        String got;
        try {
            if (shortBuffer) {
                got = "read " + h.getRecord(id, new byte[data.length - 1], 0);
            } else {
                got = text(h.getRecord(id));
            }
        } catch (Exception e) {
            got = name(e);
        }
        expect("get " + name + " " + id + (shortBuffer ? " short" : ""), got, want);
    }

    private static String text(byte[] data) {
        if (data == null || data.length == 0) {
            return data == null ? "null" : "empty";
        }
        int h = 17;
        for (int i = 0; i < data.length; i++) {
            h = h * 31 + data[i];
        }
        return data.length + "/" + h;
    }

    /** Keeps records of even length. */
    private static final class Even implements RecordFilter {
        public boolean matches(byte[] candidate) {
            return candidate.length % 2 == 0;
        }
    }

    /** Orders records by length. */
    private static final class ByLength implements RecordComparator {
        public int compare(byte[] a, byte[] b) {
            return a.length < b.length ? PRECEDES : a.length > b.length ? FOLLOWS : EQUIVALENT;
        }
    }

    private void enumerate(String name, RecordStore h, Model m) throws Exception {
        boolean filter = (random.nextInt(2) == 0);
        boolean sort = (random.nextInt(2) == 0);
        boolean keep = (random.nextInt(2) == 0);
        String call = "enumerate " + name + (filter ? " even" : "") + (sort ? " by length" : "")
                + (keep ? " kept" : "");
        RecordEnumeration e = h.enumerateRecords(filter ? new Even() : null, sort ? new ByLength() : null, keep);
        String before = order(m, filter, sort);
        // A change after the enumeration was made: seen only when kept updated.
        int length = random.nextInt(9);
        if (length < h.getSizeAvailable()) {
            Integer id = new Integer(h.addRecord(bytes(length, step), 0, length));
            m.ids.addElement(id);
            m.data.put(id, bytes(length, step));
            m.nextId++;
            m.version++;
            expected.append(" added " + name + " " + id);
        }
        String after = order(m, filter, sort);
        expect(call, walk(e), keep ? after : before);
        e.rebuild();
        expect(call + " rebuilt", walk(e), after);
        e.reset();
        expect(call + " reset", walk(e), after);
        e.destroy();
    }

    private static String walk(RecordEnumeration e) throws Exception {
        StringBuffer out = new StringBuffer(e.numRecords() + ":");
        while (e.hasNextElement()) {
            out.append(" " + e.nextRecordId());
        }
        return out.toString();
    }

    // The model's enumeration: ascending ids; sorted by length, equal
    // lengths in ascending id.
    private static String order(Model m, boolean filter, boolean sort) {
        Vector ids = new Vector();
        for (int i = 0; i < m.ids.size(); i++) {
            Object id = m.ids.elementAt(i);
            if (!filter || ((byte[]) m.data.get(id)).length % 2 == 0) {
                ids.addElement(id);
            }
        }
        if (sort) {
            for (int i = 1; i < ids.size(); i++) {
                for (int j = i; j > 0 && length(m, ids, j - 1) > length(m, ids, j); j--) {
                    Object t = ids.elementAt(j);
                    ids.setElementAt(ids.elementAt(j - 1), j);
                    ids.setElementAt(t, j - 1);
                }
            }
        }
        StringBuffer out = new StringBuffer(ids.size() + ":");
        for (int i = 0; i < ids.size(); i++) {
            out.append(" " + ids.elementAt(i));
        }
        return out.toString();
    }

    private static int length(Model m, Vector ids, int i) {
        return ((byte[]) m.data.get(ids.elementAt(i))).length;
    }

    private final class Listener implements RecordListener {
        private final String name;

        Listener(String name) {
            this.name = name;
        }

        public void recordAdded(RecordStore store, int id) {
            heard.append(" added " + name + " " + id);
        }

        public void recordChanged(RecordStore store, int id) {
            heard.append(" changed " + name + " " + id);
        }

        public void recordDeleted(RecordStore store, int id) {
            heard.append(" deleted " + name + " " + id);
        }
    }

    private void checkEvents() {
        if (!heard.toString().equals(expected.toString())) {
            mismatch("listeners heard" + heard + ", expected" + expected);
        }
        heard.setLength(0);
        expected.setLength(0);
    }

    // The store's counts and every record against the model.
    private void check(String name, RecordStore h, Model m) throws Exception {
        String got = h.getNumRecords() + " records, version " + h.getVersion() + ", next " + h.getNextRecordID();
        String want = m.ids.size() + " records, version " + m.version + ", next " + m.nextId;
        if (!got.equals(want)) {
            mismatch(name + ": " + got + ", expected " + want);
        }
        for (int i = 0; i < m.ids.size(); i++) {
            int id = ((Integer) m.ids.elementAt(i)).intValue();
            byte[] data = (byte[]) m.data.get(m.ids.elementAt(i));
            String read = text(h.getRecord(id));
            if (!read.equals(text(data.length == 0 ? null : data)) || h.getRecordSize(id) != data.length) {
                mismatch(name + " record " + id + ": " + read + ", expected " + text(data));
            }
        }
    }
}
