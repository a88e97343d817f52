package javax.microedition.lcdui;

import javax.microedition.midlet.MIDlet;

/**
 * The display manager's view of the platform: a MIDlet's state bits, the
 * classes registered to access the display, and the notification stub.
 */
final class DisplayManager {
    static {
        nInitialize();
    }

    private DisplayManager() {
    }

    private static native void nInitialize();

    private static native int nGetState(MIDlet m);

    private static native void nNotify(int a, int b);

    private static native int nGetAccessClassCount();

    private static native String nGetAccessClass(int index);

    /** The state bits the MIDlet last reported: 1 started, 2 active, 4 paused, 8 destroyed. */
    static int getState(MIDlet m) {
        return nGetState(m);
    }

    static void notify(int a, int b) {
        nNotify(a, b);
    }

    /** The names of the classes allowed to access the display (slash form). */
    static String[] getAccessClasses() {
        String[] names = new String[nGetAccessClassCount()];
        for (int i = 0; i < names.length; i++) {
            names[i] = nGetAccessClass(i);
        }
        return names;
    }
}
