package tests.midlet;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordEnumeration;
import javax.microedition.rms.RecordStore;

/**
 * A later run of RmsBasics' suite: lists the stores and prints every
 * record of each, then adds one record to "b" and ends without closing it.
 */
public class RmsReopen extends MIDlet {
    protected void startApp() {
        try {
            String[] names = RecordStore.listRecordStores();
            for (int i = 0; names != null && i < names.length; i++) {
                RecordStore s = RecordStore.openRecordStore(names[i], false);
                StringBuffer line = new StringBuffer(names[i] + " version " + s.getVersion() + ":");
                RecordEnumeration e = s.enumerateRecords(null, null, false);
                while (e.hasNextElement()) {
                    int id = e.nextRecordId();
                    byte[] data = s.getRecord(id);
                    line.append(" " + id + "=" + (data == null ? "null" : new String(data)));
                }
                System.out.println(line);
                if (names[i].equals("b")) {
                    s.addRecord("again".getBytes(), 0, 5);
                } else {
                    s.closeRecordStore();
                }
            }
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
