package javax.microedition.lcdui;

/**
 * The type of an alert, whose sound the device plays: the five MIDP types
 * are the device's alert sounds 0..4; a type an application derives has no
 * sound.
 */
public class AlertType {
    public static final AlertType ALARM = new AlertType(0);
    public static final AlertType CONFIRMATION = new AlertType(1);
    public static final AlertType ERROR = new AlertType(2);
    public static final AlertType INFO = new AlertType(3);
    public static final AlertType WARNING = new AlertType(4);

    /** The device's sound, -1 for none. */
    private final int sound;

    protected AlertType() {
        sound = -1;
    }

    private AlertType(int sound) {
        this.sound = sound;
    }

    /** True when the device sounded. */
    public boolean playSound(Display display) {
        if (display == null) {
            throw new NullPointerException();
        }
        return sound >= 0 && nPlaySound(sound);
    }

    /** Plays the device's sound of the alert type 0..4: true when it sounded. */
    private static native boolean nPlaySound(int type);
}
