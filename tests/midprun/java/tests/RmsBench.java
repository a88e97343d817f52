package tests;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;

/**
 * Times the record store on 200 small records: adds, reads by id, sets and
 * one enumeration, each a line "PHASE: MS ms". Run on a suite without
 * stores.
 */
public class RmsBench extends MIDlet {
    private static final int RECORDS = 200;
    private static final int LENGTH = 10;

    protected void startApp() {
        try {
            run();
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    private static void run() throws Exception {
        RecordStore s = RecordStore.openRecordStore("bench", true);
        byte[] data = new byte[LENGTH];
        int[] ids = new int[RECORDS];
        long start = System.currentTimeMillis();
        for (int i = 0; i < RECORDS; i++) {
            data[0] = (byte) i;
            ids[i] = s.addRecord(data, 0, LENGTH);
        }
        start = phase("add", start);
        int sum = 0;
        for (int i = 0; i < RECORDS; i++) {
            sum += s.getRecord(ids[i])[0];
        }
        start = phase("read", start);
        for (int i = 0; i < RECORDS; i++) {
            data[1] = (byte) i;
            s.setRecord(ids[i], data, 0, LENGTH);
        }
        start = phase("set", start);
        RecordEnumeration e = s.enumerateRecords(null, null, false);
        int n = 0;
        while (e.hasNextElement()) {
            sum += e.nextRecord()[1];
            n++;
        }
        e.destroy();
        phase("enumerate", start);
        System.out.println("records " + n + " sum " + sum + " size " + s.getSize());
        s.closeRecordStore();
    }

    private static long phase(String name, long start) {
        long now = System.currentTimeMillis();
        System.out.println(name + ": " + (now - start) + " ms");
        return now;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
