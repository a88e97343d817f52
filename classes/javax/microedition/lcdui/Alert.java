package javax.microedition.lcdui;

import com.vostel.joe.JoeAlert;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeGauge;
import com.vostel.joe.JoeMIDP;
import com.vostel.joe.JoeTicker;
import com.vostel.micro.SystemOption;
import java.util.Vector;

/**
 * A screen telling the user something: a text, an image, an optional
 * indicator gauge and a type whose sound plays. The Display shows it for
 * its timeout or until one of its commands is taken; this class keeps its
 * state.
 *
 * Its body is the alert widget over the whole screen, which holds the rest:
 * from the top its ticker (a ticker peer of its own, as every screen's),
 * its title, then the picture, the wrapped message and the indicator,
 * scrolled by up and down. It has no chrome above the body. The alert
 * keeps its image until the widget has been given the next.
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
        bodyPeer = new JoeAlert(JoeMIDP.OWNER_ALERT);
        // Focused, the widget is active and takes up and down.
        bodyPeer.setState(JoeComponent.STATE_FOCUSED);
        setTitle(title);
        setString(alertText);
        setImage(alertImage);
        setType(alertType);
        super.addCommand(DISMISS_COMMAND);
    }

    boolean showsChrome() {
        return false;
    }

    /** The widget is always active; the soft keys stay the alert's commands'. */
    boolean holdsSoftKeys() {
        return false;
    }

    void titleChanged() {
        ((JoeAlert) bodyPeer).setTitle(getTitle());
    }

    /** The ticker peer, made or dropped, is the widget's ticker child. */
    void tickerChanged() {
        synchronized (lock) {
            JoeComponent old = tickerPeer;
            syncTicker();
            if (tickerPeer != old) {
                ((JoeAlert) bodyPeer).setTicker((JoeTicker) tickerPeer);
            }
        }
        invalidateLayout();
    }

    /** The widget covers the screen. */
    void layOut() {
        bodyPeer.setLocation(0, 0);
        bodyPeer.setSize(Display.screenWidth(false), Display.screenHeight(false));
    }

    boolean animates() {
        Gauge g = indicator;
        return super.animates() || (g != null && g.running());
    }

    /** The ticker's step, and the indicator's while it runs. */
    void animate() {
        super.animate();
        Gauge g = indicator;
        if (g != null) {
            g.step();
        }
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

    /** A type of the platform's reaches the widget; null or the application's own leaves it as it was. */
    public void setType(AlertType type) {
        ((JoeAlert) bodyPeer).setType(type);
        this.type = type;
    }

    public String getString() {
        return text;
    }

    public void setString(String str) {
        ((JoeAlert) bodyPeer).setString(str);
        text = str;
    }

    public Image getImage() {
        return image;
    }

    /** A mutable image is kept as the snapshot the call saw. */
    public void setImage(Image img) {
        Image next = ChoiceElements.snapshot(img);
        ((JoeAlert) bodyPeer).setImage(next != null ? next._nId : JoeComponent.NO_HANDLE);
        image = next;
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
        }
        ((JoeAlert) bodyPeer).setGauge(indicator != null ? (JoeGauge) indicator.peer : null);
        if (indicator != null) {
            indicator.owner = this;
        }
        if (this.indicator != null && this.indicator != indicator) {
            this.indicator.owner = null;
        }
        this.indicator = indicator;
        invalidateLayout();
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
