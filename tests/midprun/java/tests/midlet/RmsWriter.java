package tests.midlet;

import java.util.Random;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreFullException;

/**
 * Changes the suite's record stores in a fixed sequence, then in 60 seeded
 * random operations; after each operation returns it prints
 * "done N <state>" (RmsDigest). The system property "rms.ops" stops it
 * before operation N. Operations that find no room print "full" instead
 * of failing.
 */
public class RmsWriter extends MIDlet {
    private static final String[] NAMES = {"s1", "s2", "s3"};
    private final RecordStore[] stores = new RecordStore[3];
    private int step;
    private int limit = Integer.MAX_VALUE;

    protected void startApp() {
        String ops = System.getProperty("rms.ops");
        if (ops != null) {
            limit = Integer.parseInt(ops);
        }
        try {
            fixed();
            random();
            System.out.println("finished");
        } catch (Stop e) {
            System.out.println("stopped");
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    private static final class Stop extends Exception {
    }

    private void begin() throws Stop {
        if (step >= limit) {
            throw new Stop();
        }
    }

    private void done(String what) throws Exception {
        System.out.println("done " + step + " " + what + " | " + RmsDigest.of());
        step++;
    }

    private void add(int s, int length) throws Exception {
        begin();
        String what = "add " + NAMES[s] + " " + length;
        try {
            int id = stores[s].addRecord(RmsDigest.bytes(length, step), 0, length);
            what += " id " + id;
        } catch (RecordStoreFullException e) {
            what += " full";
        }
        done(what);
    }

    private void set(int s, int id, int length) throws Exception {
        begin();
        String what = "set " + NAMES[s] + " " + id + " " + length;
        try {
            stores[s].setRecord(id, RmsDigest.bytes(length, step), 0, length);
        } catch (RecordStoreFullException e) {
            what += " full";
        }
        done(what);
    }

    private void delete(int s, int id) throws Exception {
        begin();
        stores[s].deleteRecord(id);
        done("delete " + NAMES[s] + " " + id);
    }

    private void open(int s) throws Exception {
        begin();
        stores[s] = RecordStore.openRecordStore(NAMES[s], true);
        stores[s].closeRecordStore();
        stores[s] = RecordStore.openRecordStore(NAMES[s], false);
        done("open " + NAMES[s]);
    }

    private void fixed() throws Exception {
        open(0);
        open(1);
        open(2);
        int[] sizes = {0, 1, 100, 500, 2000};
        for (int i = 0; i < sizes.length; i++) {
            add(0, sizes[i]);
        }
        add(1, 300);
        set(0, 3, 1500);
        set(0, 3, 10);
        delete(0, 2);
        set(1, 1, 50);
        begin();
        stores[2].closeRecordStore();
        RecordStore.deleteRecordStore("s3");
        done("delete store s3");
        open(2);
        add(2, 700);
        // A second directory block, then a delete that merges the two.
        for (int i = 0; i < 16; i++) {
            add(2, 0);
        }
        delete(2, 1);
        begin();
        stores[1].setMode(RecordStore.AUTHMODE_ANY, true);
        done("mode s2");
        add(0, 800);
        delete(0, 5);
        add(1, 1200);
    }

    private void random() throws Exception {
        Random random = new Random(48);
        for (int i = 0; i < 60; i++) {
            int s = (random.nextInt() >>> 1) % 3;
            int kind = (random.nextInt() >>> 1) % 3;
            int length = (random.nextInt() >>> 1) % 600;
            int[] ids = ids(stores[s]);
            if (kind == 0 || ids.length == 0) {
                add(s, length);
            } else if (kind == 1) {
                set(s, ids[(random.nextInt() >>> 1) % ids.length], length);
            } else {
                delete(s, ids[(random.nextInt() >>> 1) % ids.length]);
            }
        }
    }

    private static int[] ids(RecordStore s) throws Exception {
        int[] ids = new int[s.getNumRecords()];
        javax.microedition.rms.RecordEnumeration e = s.enumerateRecords(null, null, false);
        for (int i = 0; i < ids.length; i++) {
            ids[i] = e.nextRecordId();
        }
        return ids;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
