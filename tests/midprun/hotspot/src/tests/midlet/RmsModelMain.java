package tests.midlet;

/**
 * The record-store model check on HotSpot: the same sequence as the
 * RmsModel MIDlet, over the twins of the record files in the directory
 * of "rms.root", with the record store's property lookup from the
 * library of "rms.jni".
 *
 * Usage: java -Drms.root=DIR -Drms.jni=LIB tests.midlet.RmsModelMain
 */
public final class RmsModelMain {
    private RmsModelMain() {
    }

    public static void main(String[] args) {
        System.load(System.getProperty("rms.jni"));
        System.setProperty("MIDlet-Vendor", "Vostel Tests");
        System.setProperty("MIDlet-Name", "rms");
        RmsModelRun.run(48, 400);
    }
}
