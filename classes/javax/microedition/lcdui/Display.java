package javax.microedition.lcdui;

/**
 * The display of the running application. This class holds the natives of
 * the video property record, the soft-key state, the backlight and the
 * vibration.
 */
public class Display {
    private Display() {
    }

    private static native int nGetVideoWord3();

    private static native void nResetSoftkeyOps();

    private static native int nZero();

    private static native boolean nFlashBacklight(int duration);

    private static native boolean nStopBacklight();

    private static native boolean nVibrate(int duration);

    private static native boolean nStopVibration();
}
