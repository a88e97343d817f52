package javax.microedition.lcdui;

/** Screen options of the platform: none is offered here. */
final class ScreenOption {
    private ScreenOption() {
    }

    /** Ends the VM (exit status -127). */
    private static native void nTerminate();

    /** False: the platform offers no screen options. */
    private static native boolean nIsAvailable();

    static boolean isAvailable() {
        return nIsAvailable();
    }

    static void terminate() {
        nTerminate();
    }
}
