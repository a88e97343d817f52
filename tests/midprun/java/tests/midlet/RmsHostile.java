package tests.midlet;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;

/**
 * Hostile store files. Run as "setup" (system property "rms.setup"
 * "yes"): creates "h1", "h2" and "h3" with records of 0, 5, 40 and 300
 * bytes (and 36 small ones more in "h3"), each ending with a mode change
 * (so both of its slots describe the same records). Otherwise: opens
 * each and enumerates its records, one line a store: "NAME: STATE" or
 * "NAME: EXCEPTION-CLASS".
 */
public class RmsHostile extends MIDlet {
    private static final String[] NAMES = {"h1", "h2", "h3"};

    protected void startApp() {
        boolean setup = "yes".equals(System.getProperty("rms.setup"));
        for (int i = 0; i < NAMES.length; i++) {
            String line;
            try {
                line = setup ? create(NAMES[i], i) : read(NAMES[i]);
            } catch (Throwable e) {
                line = e.getClass().getName();
            }
            System.out.println(NAMES[i] + ": " + line);
        }
        notifyDestroyed();
    }

    private static String create(String name, int tag) throws Exception {
        RecordStore s = RecordStore.openRecordStore(name, true);
        int[] sizes = {0, 5, 40, 300};
        for (int i = 0; i < sizes.length; i++) {
            s.addRecord(RmsDigest.bytes(sizes[i], tag * 10 + i), 0, sizes[i]);
        }
        // The last store's directory spans several blocks.
        for (int i = 0; tag == 2 && i < 36; i++) {
            s.addRecord(RmsDigest.bytes(i % 7, 100 + i), 0, i % 7);
        }
        s.setMode(RecordStore.AUTHMODE_ANY, false);
        s.closeRecordStore();
        return "created";
    }

    private static String read(String name) throws Exception {
        RecordStore s = RecordStore.openRecordStore(name, false);
        StringBuffer out = new StringBuffer("v" + s.getVersion() + " n" + s.getNextRecordID() + " r"
                + s.getNumRecords() + ":");
        RecordEnumeration e = s.enumerateRecords(null, null, false);
        while (e.hasNextElement()) {
            int id = e.nextRecordId();
            byte[] data = s.getRecord(id);
            out.append(" " + id + "/" + (data == null ? 0 : data.length) + "/" + RmsDigest.sum(data));
        }
        s.closeRecordStore();
        return out.toString();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
