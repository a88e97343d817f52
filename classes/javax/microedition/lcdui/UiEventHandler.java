package javax.microedition.lcdui;

/**
 * The handler of the user-interface events. This class holds the natives
 * that post MIDP events and the one-word UI events.
 */
class UiEventHandler {
    private UiEventHandler() {
    }

    /** Posts a MIDP event; false when the queue refused it. */
    private static native boolean nPostMidpEvent(int type, int p1, int p2, int p3, int p4);

    private static native void nSetRepaintPending(boolean pending);

    private static native void nPostSerialEvent();

    private static native void nPostLatest(int a, int b);
}
