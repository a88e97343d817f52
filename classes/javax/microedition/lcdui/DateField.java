package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeDateField;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeMIDP;
import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

/**
 * An editable date, time of day, or both, in the field's time zone.
 *
 * Its widget (field) shows the value's fields in the zone: "<date>" and
 * "<time>" while there is none, or when the value lies outside what the
 * widget's calendar holds (years 1 to 9999, not the ten days the Gregorian
 * reform skipped); such a value is kept here as it is. Select opens the
 * widget's editor over the whole screen: from the widget's ACTIVATED to its
 * DEACTIVATED the field is editing, every key goes to the widget and the
 * display paints nothing (the release of the soft key that closed the
 * editor is the field's too); a saved edit (VALUE_CHANGED) becomes the value
 * and is told to the Form's ItemStateListener. A field that leaves its
 * screen while editing closes the editor unsaved.
 *
 * Invariants: while set, the value in DATE mode is a midnight and in TIME
 * mode a time of January 1, 1970, both in the field's zone; null is the
 * uninitialized state. The widget's mode is mode.
 */
public class DateField extends Item {
    public static final int DATE = 1;
    public static final int TIME = 2;
    public static final int DATE_TIME = 3;

    static {
        if (DATE != JoeDateField.DATE || TIME != JoeDateField.TIME || DATE_TIME != JoeDateField.DATE_TIME) {
            throw new Error("date field modes");
        }
    }

    private int mode;
    private final TimeZone zone;
    /** The value, null while uninitialized. */
    private Date date;
    private final JoeDateField field;
    /** True from the widget's ACTIVATED to its DEACTIVATED (event thread). */
    private boolean editing;
    /**
     * The soft key ("back" or "save") that closed the editor, until its
     * release: the release is the field's, not a command's. 0 for none.
     */
    private int closingKey;

    public DateField(String label, int mode) {
        this(label, mode, null);
    }

    public DateField(String label, int mode, TimeZone timeZone) {
        super(label);
        checkMode(mode);
        this.mode = mode;
        zone = timeZone != null ? timeZone : TimeZone.getDefault();
        field = new JoeDateField(JoeMIDP.OWNER_DATE_FIELD);
        field.setMode(mode);
        field.setLabel(label);
        field.setListener(new Events());
        peer = field;
    }

    public void setLabel(String label) {
        super.setLabel(label);
        field.setLabel(label);
    }

    public Date getDate() {
        return date == null ? null : new Date(date.getTime());
    }

    /**
     * Sets the value: null uninitializes; DATE mode drops the time of day;
     * in TIME mode a date other than January 1, 1970 uninitializes.
     */
    public void setDate(Date date) {
        this.date = date == null ? null : fit(date.getTime(), mode, false);
        show();
    }

    public int getInputMode() {
        return mode;
    }

    /** A set value keeps what the new mode shows: its date, its time of day or both. */
    public void setInputMode(int mode) {
        checkMode(mode);
        this.mode = mode;
        if (date != null) {
            date = fit(date.getTime(), mode, true);
        }
        field.setMode(mode);
        show();
    }

    /** The widget shows the value's fields in the zone, or none; the Form lays out again. */
    private void show() {
        Date d = date;
        if (d == null) {
            field.clearTime();
        } else {
            Calendar c = Calendar.getInstance(zone);
            c.setTime(d);
            int year = c.get(Calendar.YEAR);
            int month = c.get(Calendar.MONTH);
            int day = c.get(Calendar.DAY_OF_MONTH);
            if (JoeDateField.isDate(year, month, day)) {
                field.setTime(year, month, day, c.get(Calendar.HOUR_OF_DAY), c.get(Calendar.MINUTE));
            } else {
                field.clearTime();
            }
        }
        invalidate();
    }

    /**
     * The value the mode keeps of time: its midnight for DATE; for TIME its
     * time of day on January 1, 1970 when moveToEpoch, else time itself if
     * on that day, null otherwise; time itself for DATE_TIME.
     */
    private Date fit(long time, int mode, boolean moveToEpoch) {
        Calendar c = Calendar.getInstance(zone);
        c.setTime(new Date(time));
        if (mode == DATE) {
            c.set(Calendar.HOUR_OF_DAY, 0);
            c.set(Calendar.MINUTE, 0);
            c.set(Calendar.SECOND, 0);
            c.set(Calendar.MILLISECOND, 0);
        } else if (mode == TIME) {
            boolean epochDay = c.get(Calendar.YEAR) == 1970 && c.get(Calendar.MONTH) == Calendar.JANUARY
                    && c.get(Calendar.DAY_OF_MONTH) == 1;
            if (!epochDay && !moveToEpoch) {
                return null;
            }
            c.set(Calendar.YEAR, 1970);
            c.set(Calendar.MONTH, Calendar.JANUARY);
            c.set(Calendar.DAY_OF_MONTH, 1);
        }
        return c.getTime();
    }

    /**
     * The value an edit saved: the year and the packed month, day, hour and
     * minute, of which the mode keeps its part (DATE at midnight, TIME on
     * January 1, 1970), seconds 0.
     */
    private Date saved(int year, int packed) {
        Calendar c = Calendar.getInstance(zone);
        boolean dates = mode != TIME;
        boolean times = mode != DATE;
        c.set(Calendar.YEAR, dates ? year : 1970);
        c.set(Calendar.MONTH, dates ? (packed >>> 24) & 0xFF : Calendar.JANUARY);
        c.set(Calendar.DAY_OF_MONTH, dates ? (packed >>> 16) & 0xFF : 1);
        c.set(Calendar.HOUR_OF_DAY, times ? (packed >>> 8) & 0xFF : 0);
        c.set(Calendar.MINUTE, times ? packed & 0xFF : 0);
        c.set(Calendar.SECOND, 0);
        c.set(Calendar.MILLISECOND, 0);
        return c.getTime();
    }

    /**
     * While editing, every key is the editor's; after a soft key closed it,
     * every key up to that key's release is dropped.
     */
    boolean keyItem(int type, int number) {
        if (!editing && closingKey == 0) {
            return super.keyItem(type, number);
        }
        if (editing) {
            field.key(type, number);
            int code = Displayable.translateKeyCode(number);
            if (type == Display.KEY_CLICKED
                    && (code == Displayable.softKeyCode(0) || code == Displayable.softKeyCode(1))) {
                closingKey = number;
            }
        }
        if (type == Display.KEY_RELEASED && number == closingKey) {
            closingKey = 0;
        }
        return true;
    }

    boolean holdsSoftKeys() {
        return editing || closingKey != 0;
    }

    boolean coversScreen() {
        return editing;
    }

    /**
     * The field leaves its screen (removed, or the screen hidden): an open
     * editor closes unsaved; a field that stays its screen's focus is
     * focused again.
     */
    void leaveScreen(boolean removed) {
        if (editing) {
            // Only the active field's editor closes as the state drops.
            field.setState(JoeComponent.STATE_ACTIVE);
            field.setState(JoeComponent.STATE_NORMAL);
            if (!removed) {
                field.setState(JoeComponent.STATE_FOCUSED);
            }
        }
    }

    private static void checkMode(int mode) {
        if (mode != DATE && mode != TIME && mode != DATE_TIME) {
            throw new IllegalArgumentException();
        }
    }

    /** The widget's events, on the UI event thread. */
    private final class Events implements JoeEventListener {
        public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
            if (code == JoeGUIEvent.ACTIVATED) {
                editing = true;
                Screen o = owner;
                if (o == null || Display.showing(o) == null) {
                    // Left its screen before the editor could open.
                    leaveScreen(o == null);
                }
            } else if (code == JoeGUIEvent.DEACTIVATED) {
                editing = false;
                Screen o = owner;
                Display display = o != null ? Display.showing(o) : null;
                if (display != null) {
                    display.editorClosed(o);
                }
            } else if (code == JoeDateField.VALUE_CHANGED) {
                date = saved(p1, p2);
                invalidate();
                Screen o = owner;
                if (o instanceof Form) {
                    ((Form) o).itemChanged(DateField.this);
                }
            }
        }
    }
}
