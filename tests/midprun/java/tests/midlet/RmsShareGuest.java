package tests.midlet;

import javax.microedition.midlet.MIDlet;
import javax.microedition.rms.RecordStore;

/**
 * Another suite's side of store sharing: reads and writes the owner's
 * (suite "rms" of "Vostel Tests") stores as their modes allow, one line
 * per attempt.
 */
public class RmsShareGuest extends MIDlet {
    private static final String VENDOR = "Vostel Tests";
    private static final String OWNER = "rms";

    private abstract static class Try {
        abstract String run() throws Exception;

        void as(String what) {
            String result;
            try {
                result = run();
            } catch (Exception e) {
                String name = e.getClass().getName();
                result = name.substring(name.lastIndexOf('.') + 1);
            }
            System.out.println(what + ": " + result);
        }
    }

    protected void startApp() {
        try {
            run();
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    private void run() throws Exception {
        final RecordStore mine = RecordStore.openRecordStore("mine", true);
        final RecordStore pub = RecordStore.openRecordStore("pub", VENDOR, OWNER);
        final RecordStore ro = RecordStore.openRecordStore("ro", VENDOR, OWNER);
        final int before = mine.getSizeAvailable();
        final int pubBefore = pub.getSize();
        new Try() {
            String run() throws Exception {
                return new String(pub.getRecord(1));
            }
        }.as("read pub");
        new Try() {
            String run() throws Exception {
                return "id " + pub.addRecord("from b".getBytes(), 0, 6);
            }
        }.as("write pub");
        new Try() {
            String run() throws Exception {
                // Charged to this suite: its space drops by the growth of
                // the owner's file.
                int growth = pub.getSize() - pubBefore;
                return "less room " + (growth > 0 && mine.getSizeAvailable() == before - growth);
            }
        }.as("own space after writing pub");
        new Try() {
            String run() throws Exception {
                return new String(ro.getRecord(1));
            }
        }.as("read ro");
        new Try() {
            String run() throws Exception {
                return "id " + ro.addRecord("no".getBytes(), 0, 2);
            }
        }.as("write ro");
        new Try() {
            String run() throws Exception {
                ro.setRecord(1, "no".getBytes(), 0, 2);
                return "set";
            }
        }.as("set ro");
        new Try() {
            String run() throws Exception {
                return RecordStore.openRecordStore("priv", VENDOR, OWNER).getName();
            }
        }.as("open priv");
        new Try() {
            String run() throws Exception {
                return RecordStore.openRecordStore("none", VENDOR, OWNER).getName();
            }
        }.as("open none");
        new Try() {
            String run() throws Exception {
                return RecordStore.openRecordStore("pub", VENDOR, "no such suite").getName();
            }
        }.as("open in a missing suite");
        new Try() {
            String run() throws Exception {
                pub.setMode(RecordStore.AUTHMODE_PRIVATE, false);
                return "changed";
            }
        }.as("set mode of pub");
        new Try() {
            String run() throws Exception {
                RecordStore.deleteRecordStore("pub");
                return "deleted";
            }
        }.as("delete pub");
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
