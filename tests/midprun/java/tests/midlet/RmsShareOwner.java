package tests.midlet;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * The owner's side of store sharing: the first run creates "pub" (any
 * suite may write it), "ro" (others may only read it) and "priv"; every
 * run prints the records of "pub" and the suite's space.
 */
public class RmsShareOwner extends MIDlet {
    protected void startApp() {
        try {
            if (RecordStore.listRecordStores() == null) {
                RecordStore pub = RecordStore.openRecordStore("pub", true, RecordStore.AUTHMODE_ANY, true);
                pub.addRecord("from a".getBytes(), 0, 6);
                RecordStore ro = RecordStore.openRecordStore("ro", true, RecordStore.AUTHMODE_PRIVATE, true);
                ro.addRecord("read me".getBytes(), 0, 7);
                ro.setMode(RecordStore.AUTHMODE_ANY, false);
                RecordStore.openRecordStore("priv", true).addRecord("mine".getBytes(), 0, 4);
                System.out.println("created");
            }
            RecordStore pub = RecordStore.openRecordStore("pub", false);
            StringBuffer line = new StringBuffer("pub:");
            for (int id = 1; id < pub.getNextRecordID(); id++) {
                line.append(" " + new String(pub.getRecord(id)));
            }
            System.out.println(line);
            // The suite's space, counted from its own files' sizes at the
            // start of the run: a record another suite added to "pub" shows.
            System.out.println("room: " + pub.getSizeAvailable() + " files " + (10240 - used()));
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    // The bytes of the suite's record files, as the file system has them.
    private static int used() throws Exception {
        int sum = 0;
        String[] names = RecordStore.listRecordStores();
        for (int i = 0; names != null && i < names.length; i++) {
            RecordStore s = RecordStore.openRecordStore(names[i], false);
            sum += s.getSize();
            s.closeRecordStore();
        }
        return sum;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
