package tests.midlet;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * After a writer run: prints "state <state>" (RmsDigest), then adds one
 * record to the first store and prints "extra add ok" (or what it threw).
 */
public class RmsChecker extends MIDlet {
    protected void startApp() {
        try {
            System.out.println("state " + RmsDigest.of());
        } catch (Exception e) {
            System.out.println("state failed: " + e);
        }
        try {
            String[] names = RecordStore.listRecordStores();
            RecordStore s = RecordStore.openRecordStore(names == null ? "s1" : names[0], true);
            s.addRecord(new byte[1], 0, 1);
            s.closeRecordStore();
            System.out.println("extra add ok");
        } catch (Exception e) {
            System.out.println("extra add failed: " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
