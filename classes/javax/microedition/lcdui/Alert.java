package javax.microedition.lcdui;

import com.vostel.micro.SystemOption;
import java.util.Vector;

/**
 * A screen telling the user something: a text, an image, an optional
 * indicator gauge and a type whose sound plays. The Display shows it for
 * its timeout or until one of its commands is taken; this class keeps its
 * state.
 *
 * Invariants: while the application has added no command, DISMISS_COMMAND
 * is the alert's one command, and never besides other commands; timeout is
 * positive or FOREVER; an indicator is a non-interactive gauge held by this
 * alert alone.
 */
public class Alert extends Screen {
    public static final int FOREVER = -2;

    /** The command of an alert without commands of its own, labelled by the platform. */
    public static final Command DISMISS_COMMAND = new Command(dismissLabel(), Command.OK, 0);

    /** The time an alert shows without a timeout of its own, in milliseconds. */
    private static final int DEFAULT_TIMEOUT = 2000;

    private AlertType type;
    private String text;
    private Image image;
    private Gauge indicator;
    private int timeout = DEFAULT_TIMEOUT;
    /** The commands the application added, in order. */
    private final Vector commands = new Vector();

    public Alert(String title) {
        this(title, null, null, null);
    }

    public Alert(String title, String alertText, Image alertImage, AlertType alertType) {
        setTitle(title);
        text = alertText;
        image = ChoiceElements.snapshot(alertImage);
        type = alertType;
        super.addCommand(DISMISS_COMMAND);
    }

    public int getDefaultTimeout() {
        return DEFAULT_TIMEOUT;
    }

    /** FOREVER while the alert has two or more commands: it is then modal. */
    public int getTimeout() {
        return commands.size() >= 2 ? FOREVER : timeout;
    }

    public void setTimeout(int time) {
        if (time <= 0 && time != FOREVER) {
            throw new IllegalArgumentException();
        }
        timeout = time;
    }

    public AlertType getType() {
        return type;
    }

    public void setType(AlertType type) {
        this.type = type;
    }

    public String getString() {
        return text;
    }

    public void setString(String str) {
        text = str;
    }

    public Image getImage() {
        return image;
    }

    /** A mutable image is kept as the snapshot the call saw. */
    public void setImage(Image img) {
        image = ChoiceElements.snapshot(img);
    }

    /**
     * Makes indicator the alert's gauge (null: none). IllegalArgumentException
     * for an interactive gauge, one another screen holds, or one with a
     * label, commands, a command listener, a layout or a locked size.
     */
    public void setIndicator(Gauge indicator) {
        if (indicator != null && indicator != this.indicator) {
            if (indicator.isInteractive() || indicator.owner != null || !indicator.isPlain()) {
                throw new IllegalArgumentException();
            }
            indicator.owner = this;
        }
        if (this.indicator != null && this.indicator != indicator) {
            this.indicator.owner = null;
        }
        this.indicator = indicator;
    }

    public Gauge getIndicator() {
        return indicator;
    }

    /** Adding DISMISS_COMMAND does nothing; the first own command replaces it. */
    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        if (cmd == DISMISS_COMMAND || commands.contains(cmd)) {
            return;
        }
        if (commands.isEmpty()) {
            super.removeCommand(DISMISS_COMMAND);
        }
        commands.addElement(cmd);
        super.addCommand(cmd);
    }

    /** Removing DISMISS_COMMAND does nothing; removing the last own command brings it back. */
    public void removeCommand(Command cmd) {
        if (cmd == DISMISS_COMMAND || !commands.contains(cmd)) {
            return;
        }
        commands.removeElement(cmd);
        super.removeCommand(cmd);
        if (commands.isEmpty()) {
            super.addCommand(DISMISS_COMMAND);
        }
    }

    private static String dismissLabel() {
        String label = SystemOption.getOption("midp_alert_done");
        return label != null ? label : "";
    }
}
