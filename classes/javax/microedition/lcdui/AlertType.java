package javax.microedition.lcdui;

/**
 * The type of an alert, whose sound the device plays. Here: the sound of
 * the platform's alert type.
 */
public class AlertType {
    protected AlertType() {
    }

    /** Plays the device's sound of the alert type 0..4: true when it sounded. */
    private static native boolean nPlaySound(int type);
}
