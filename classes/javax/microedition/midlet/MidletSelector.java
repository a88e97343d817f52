package javax.microedition.midlet;

import java.util.Vector;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;

/**
 * The MIDlet a suite of several MIDlets starts with: a list of the suite's
 * "MIDlet-n" entries (name, icon, class) on a canvas, one row each with the
 * entry's name in the default font, the chosen row highlighted. UP and
 * DOWN move the choice; SELECT or the left soft key launches the chosen
 * class within the run (it becomes the current MIDlet and is started); the
 * right soft key ends the run. A failed launch (no such class, not a
 * MIDlet, or its constructor threw) keeps the list and shows
 * "midp_selector_launch_failed" with %n replaced by the entry's name on
 * the row under the last entry, until the next key.
 *
 * Entries without a name or a class are left out; the list keeps the
 * order of n.
 */
final class MidletSelector extends MIDlet implements CommandListener {
    private static final int ROW_HEIGHT = 20;
    /** Where a row's text starts. */
    private static final int TEXT_LEFT = 4;
    /** The left soft key's code, delivered as a key since the list gives it no command. */
    private static final int KEY_LEFT_SOFT = 21;

    /** Names and classes of the entries, in the order of n. */
    private final Vector names = new Vector();
    private final Vector classes = new Vector();
    private final Command exit;
    private final List list = new List();
    private int chosen;
    /** The text of the last failed launch, shown until the next key; or null. */
    private String failure;

    MidletSelector() {
        nEnter();
        for (int n = 1;; n++) {
            String entry = getAppProperty("MIDlet-" + n);
            if (entry == null) {
                break;
            }
            String[] fields = fields(entry);
            if (fields[0].length() > 0 && fields[2].length() > 0) {
                names.addElement(fields[0]);
                classes.addElement(fields[2]);
            }
        }
        exit = new Command(option("midp_selector_exit", "Exit"), Command.EXIT, 1);
        list.addCommand(exit);
        list.setCommandListener(this);
    }

    /** The three comma-separated fields of an entry, blanks around them removed ("" when missing). */
    static String[] fields(String entry) {
        String[] fields = new String[] {"", "", ""};
        int start = 0;
        for (int i = 0; i < fields.length; i++) {
            int comma = entry.indexOf(',', start);
            int end = comma < 0 || i == fields.length - 1 ? entry.length() : comma;
            fields[i] = entry.substring(start, end).trim();
            if (comma < 0) {
                break;
            }
            start = comma + 1;
        }
        return fields;
    }

    private static String option(String key, String otherwise) {
        String value = com.vostel.micro.SystemOption.getOption(key);
        return value != null ? value : otherwise;
    }

    protected void startApp() {
        Display.getDisplay(this).setCurrent(list);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void commandAction(Command c, Displayable d) {
        if (c == exit) {
            notifyDestroyed();
        }
    }

    private void launch() {
        if (chosen >= classes.size()) {
            return;
        }
        String name = (String) names.elementAt(chosen);
        nLaunch();
        if (MIDlet.launch((String) classes.elementAt(chosen)) != null) {
            nEnter();
            failure = replace(option("midp_selector_launch_failed", ""), "%n", name);
        }
    }

    /** text with every "from" replaced by "to". */
    static String replace(String text, String from, String to) {
        StringBuffer out = new StringBuffer();
        int start = 0;
        for (int at = text.indexOf(from); at >= 0; at = text.indexOf(from, start)) {
            out.append(text.substring(start, at)).append(to);
            start = at + from.length();
        }
        return out.append(text.substring(start)).toString();
    }

    /**
     * The list: a row per entry, the name vertically centred in it, the
     * chosen row in the highlighted colours; the failure text, if any, on
     * the row after the last.
     */
    private final class List extends Canvas {
        protected void paint(Graphics g) {
            Display display = Display.getDisplay(MidletSelector.this);
            g.setColor(display.getColor(Display.COLOR_BACKGROUND));
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setColor(display.getColor(Display.COLOR_HIGHLIGHTED_BACKGROUND));
            g.fillRect(0, chosen * ROW_HEIGHT, getWidth(), ROW_HEIGHT);
            Font font = Font.getDefaultFont();
            g.setFont(font);
            int top = (ROW_HEIGHT - font.getHeight()) / 2;
            for (int i = 0; i < names.size(); i++) {
                g.setColor(display.getColor(i == chosen ? Display.COLOR_HIGHLIGHTED_FOREGROUND
                                                        : Display.COLOR_FOREGROUND));
                g.drawString((String) names.elementAt(i), TEXT_LEFT, i * ROW_HEIGHT + top,
                             Graphics.TOP | Graphics.LEFT);
            }
            if (failure != null) {
                g.setColor(display.getColor(Display.COLOR_FOREGROUND));
                g.drawString(failure, TEXT_LEFT, names.size() * ROW_HEIGHT + top, Graphics.TOP | Graphics.LEFT);
            }
        }

        /**
         * Each key's change is painted before the next key is taken, so
         * keys that arrive together (those held until the list was first
         * shown) still show each choice and a failure at once.
         */
        protected void keyPressed(int keyCode) {
            boolean changed = failure != null;
            failure = null;
            int action;
            try {
                action = keyCode == KEY_LEFT_SOFT ? FIRE : getGameAction(keyCode);
            } catch (IllegalArgumentException e) {
                action = 0;
            }
            if (action == FIRE) {
                launch();
                changed |= failure != null;
            } else if (action == UP && chosen > 0) {
                chosen--;
                changed = true;
            } else if (action == DOWN && chosen < names.size() - 1) {
                chosen++;
                changed = true;
            }
            if (changed) {
                repaint();
                serviceRepaints();
            }
        }
    }

    /** Marks the selector in use and showing its list. */
    private static native void nEnter();

    /** Marks the list left for a launched MIDlet. */
    private static native void nLaunch();

    private static native void nIdleA();

    private static native void nIdleB();
}
