package tests.midlet;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.InvalidRecordIDException;
import javax.microedition.rms.RecordComparator;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordFilter;
import javax.microedition.rms.RecordListener;
import javax.microedition.rms.RecordStore;
import javax.microedition.rms.RecordStoreException;
import javax.microedition.rms.RecordStoreFullException;
import javax.microedition.rms.RecordStoreNotFoundException;

/**
 * The record-store behaviours of a fresh suite, one line each: argument
 * checks, ids and versions, records of every length, listeners,
 * enumerations, the limit of three stores and the quota. The stores "a"
 * and "b" are left behind (the second with one record) for RmsReopen.
 */
public class RmsBasics extends MIDlet {
    private static void say(String line) {
        System.out.println(line);
    }

    // The simple class name of what the action threw, or "ok".
    private abstract static class Try {
        abstract void run() throws Exception;

        void as(String what) {
            String result = "ok";
            try {
                run();
            } catch (Exception e) {
                String name = e.getClass().getName();
                result = name.substring(name.lastIndexOf('.') + 1);
            }
            say(what + ": " + result);
        }
    }

    private static String text(byte[] data) {
        return data == null ? "null" : new String(data);
    }

    protected void startApp() {
        try {
            run();
        } catch (Exception e) {
            say("unexpected " + e);
        }
        notifyDestroyed();
    }

    private void run() throws Exception {
        String[] none = RecordStore.listRecordStores();
        say("stores at start: " + (none == null ? "null" : String.valueOf(none.length)));
        new Try() {
            void run() throws Exception {
                RecordStore.openRecordStore("", true);
            }
        }.as("name of 0 characters");
        new Try() {
            void run() throws Exception {
                RecordStore.openRecordStore("123456789012345678901234567890123", true);
            }
        }.as("name of 33 characters");
        new Try() {
            void run() throws Exception {
                RecordStore.openRecordStore("a", true, 2, true);
            }
        }.as("auth mode 2");
        new Try() {
            void run() throws Exception {
                RecordStore.openRecordStore("missing", false);
            }
        }.as("missing store");

        final RecordStore a = RecordStore.openRecordStore("12345678901234567890123456789012", true);
        a.closeRecordStore();
        RecordStore.deleteRecordStore("12345678901234567890123456789012");

        final RecordStore s = RecordStore.openRecordStore("a", true);
        say("same object: " + (s == RecordStore.openRecordStore("a", false)));
        s.closeRecordStore();
        final StringBuffer heard = new StringBuffer();
        s.addRecordListener(new RecordListener() {
            public void recordAdded(RecordStore store, int id) {
                heard.append(" added " + id);
            }

            public void recordChanged(RecordStore store, int id) {
                heard.append(" changed " + id);
            }

            public void recordDeleted(RecordStore store, int id) {
                heard.append(" deleted " + id);
            }
        });
        say("name " + s.getName() + " version " + s.getVersion() + " records " + s.getNumRecords() + " next "
                + s.getNextRecordID());
        int one = s.addRecord("pear".getBytes(), 0, 4);
        int two = s.addRecord(null, 0, 0);
        int three = s.addRecord("xappley".getBytes(), 1, 5);
        say("ids " + one + " " + two + " " + three + " version " + s.getVersion() + " next " + s.getNextRecordID());
        say("records " + text(s.getRecord(one)) + " " + text(s.getRecord(two)) + " " + text(s.getRecord(three)));
        s.setRecord(one, "fig".getBytes(), 0, 3);
        s.deleteRecord(two);
        int four = s.addRecord("kiwi".getBytes(), 0, 4);
        say("after set and delete: " + text(s.getRecord(one)) + " size " + s.getRecordSize(one) + " next id "
                + four + " version " + s.getVersion());
        say("listener:" + heard);
        new Try() {
            void run() throws Exception {
                s.getRecord(2);
            }
        }.as("deleted id");
        new Try() {
            void run() throws Exception {
                s.getRecord(0);
            }
        }.as("id 0");
        new Try() {
            void run() throws Exception {
                s.getRecord(3, new byte[6], 2);
            }
        }.as("buffer too small");
        new Try() {
            void run() throws Exception {
                s.addRecord(new byte[3], 2, 2);
            }
        }.as("add beyond the array");
        byte[] buffer = new byte[8];
        say("into buffer: " + s.getRecord(3, buffer, 3) + " " + new String(buffer, 3, 5));

        RecordEnumeration all = s.enumerateRecords(null, null, false);
        StringBuffer order = new StringBuffer();
        while (all.hasNextElement()) {
            order.append(" " + all.nextRecordId());
        }
        say("plain order:" + order);
        RecordEnumeration sorted = s.enumerateRecords(new RecordFilter() {
            public boolean matches(byte[] candidate) {
                return candidate.length >= 3;
            }
        }, new RecordComparator() {
            public int compare(byte[] x, byte[] y) {
                int c = new String(x).compareTo(new String(y));
                return c < 0 ? PRECEDES : c > 0 ? FOLLOWS : EQUIVALENT;
            }
        }, true);
        say("sorted: " + sorted.numRecords() + " " + text(sorted.nextRecord()) + " " + text(sorted.nextRecord())
                + " " + text(sorted.nextRecord()) + " more " + sorted.hasNextElement());
        s.addRecord("banana".getBytes(), 0, 6);
        String first = text(sorted.nextRecord());
        sorted.reset();
        say("kept updated: " + sorted.numRecords() + " first " + first + " last " + text(sorted.previousRecord()));
        say("not updated: " + all.numRecords());
        sorted.destroy();
        new Try() {
            void run() throws Exception {
                RecordStore.deleteRecordStore("a");
            }
        }.as("delete while open");

        RecordStore b = RecordStore.openRecordStore("b", true);
        b.addRecord("kept".getBytes(), 0, 4);
        RecordStore c = RecordStore.openRecordStore("c", true);
        int small = c.addRecord(new byte[100], 0, 100);
        new Try() {
            void run() throws Exception {
                RecordStore.openRecordStore("d", true);
            }
        }.as("fourth store");
        say("stores: " + RecordStore.listRecordStores().length);

        int room = c.getSizeAvailable();
        say("room below the quota: " + (room > 0 && room < 10240));
        int before = c.getVersion();
        new Try() {
            void run() throws Exception {
                RecordStore c2 = RecordStore.openRecordStore("c", false);
                c2.addRecord(new byte[c2.getSizeAvailable() + 1], 0, c2.getSizeAvailable() + 1);
            }
        }.as("one byte more than the room");
        say("unchanged: " + (c.getVersion() == before) + " " + c.getNumRecords());
        int full = c.addRecord(new byte[room], 0, room);
        say("room taken: " + (c.getRecordSize(full) == room) + " left " + c.getSizeAvailable());
        c.setRecord(small, "small".getBytes(), 0, 5);
        c.deleteRecord(full);
        c.deleteRecord(small);
        say("at the quota set and delete: " + c.getNumRecords());
        // Small records until the quota: each change rewrites one directory
        // block, so the directory's size does not bound the count.
        int many = 0;
        byte[] twelve = new byte[12];
        try {
            while (true) {
                twelve[0] = (byte) many;
                twelve[11] = (byte) (many >> 8);
                c.addRecord(twelve, 0, 12);
                many++;
            }
        } catch (RecordStoreFullException e) {
            // The quota is reached.
        }
        boolean intact = c.getNumRecords() == many;
        RecordEnumeration ids = c.enumerateRecords(null, null, false);
        for (int i = 0; ids.hasNextElement(); i++) {
            byte[] data = ids.nextRecord();
            intact &= data.length == 12 && data[0] == (byte) i && data[11] == (byte) (i >> 8);
        }
        ids.destroy();
        say("200 small records: " + (many >= 200) + " intact " + intact);
        for (int id = c.getNextRecordID() - 1; c.getNumRecords() > 0; id--) {
            c.deleteRecord(id);
        }
        say("deleted at the quota: " + c.getNumRecords());
        c.closeRecordStore();
        c.closeRecordStore();
        new Try() {
            void run() throws Exception {
                RecordStore r = RecordStore.openRecordStore("c", false);
                r.getName();
                r.closeRecordStore();
            }
        }.as("reopen c");
        RecordStore.deleteRecordStore("c");
        new Try() {
            void run() throws Exception {
                RecordStore.deleteRecordStore("c");
            }
        }.as("delete again");
        // A deleted store's space is free again at once: the same number
        // of records fits a new store before and after the delete.
        int fits = fill("c");
        RecordStore.deleteRecordStore("c");
        int fitsAgain = fill("c");
        RecordStore.deleteRecordStore("c");
        say("fill, delete, fill: " + (fits >= 50) + " same " + (fits == fitsAgain));
        s.closeRecordStore();
        new Try() {
            void run() throws Exception {
                s.getNumRecords();
            }
        }.as("closed store");
        new Try() {
            void run() throws Exception {
                s.closeRecordStore();
            }
        }.as("closed twice");
        say("done");
    }

    // Opens a new store, adds records of 100 bytes until it is full, closes
    // it and answers how many fitted.
    private static int fill(String name) throws Exception {
        RecordStore store = RecordStore.openRecordStore(name, true);
        int count = 0;
        try {
            while (true) {
                store.addRecord(new byte[100], 0, 100);
                count++;
            }
        } catch (RecordStoreFullException e) {
            // The quota is reached.
        }
        store.closeRecordStore();
        return count;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
