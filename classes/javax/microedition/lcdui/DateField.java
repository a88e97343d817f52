package javax.microedition.lcdui;

import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

/**
 * An editable date, time of day, or both, in the field's time zone.
 *
 * Invariants: while set, the value in DATE mode is a midnight and in TIME
 * mode a time of January 1, 1970, both in the field's zone; null is the
 * uninitialized state.
 */
public class DateField extends Item {
    public static final int DATE = 1;
    public static final int TIME = 2;
    public static final int DATE_TIME = 3;

    private int mode;
    private final TimeZone zone;
    /** The value, null while uninitialized. */
    private Date date;

    public DateField(String label, int mode) {
        this(label, mode, null);
    }

    public DateField(String label, int mode, TimeZone timeZone) {
        super(label);
        checkMode(mode);
        this.mode = mode;
        zone = timeZone != null ? timeZone : TimeZone.getDefault();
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

    private static void checkMode(int mode) {
        if (mode != DATE && mode != TIME && mode != DATE_TIME) {
            throw new IllegalArgumentException();
        }
    }
}
