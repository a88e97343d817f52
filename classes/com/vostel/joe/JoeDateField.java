package com.vostel.joe;

/**
 * The peer of a date field: a date, a time of day or both on one or two
 * lines, with a value of year, month (0 to 11), day, hour and minute or
 * none. Select opens the native editor over the whole screen: the
 * component posts ACTIVATED, then EDIT_ENDED's family (CONTENT_CHANGED,
 * DEACTIVATED, EDIT_ENDED) when it closes, and VALUE_CHANGED (year, month
 * << 24 | day << 16 | hour << 8 | minute) after a save.
 *
 * <p>The calendar is Julian before 15 October 1582 and Gregorian from then
 * on; the ten days between 4 and 15 October 1582 are no dates. The public
 * methods check modes and values here, so nothing a caller passes reaches
 * a toolkit error.
 */
public final class JoeDateField extends JoeComponent {
    /** The component kind of date fields. */
    public static final int KIND = kind();
    public static final int DATE = modeDate();
    public static final int TIME = modeTime();
    public static final int DATE_TIME = modeDateTime();
    /** The event of a saved edit. */
    public static final int VALUE_CHANGED = valueChanged();

    /** A date field in DATE mode without a value, for the owner, a JoeMIDP value. */
    public JoeDateField(int owner) {
        super(create(checkStarted(owner)));
    }

    /** DATE, TIME or DATE_TIME. */
    public synchronized void setMode(int mode) {
        checkAlive();
        if (mode != DATE && mode != TIME && mode != DATE_TIME) {
            throw new IllegalArgumentException("mode " + mode);
        }
        setDateInputMode(mode);
    }

    public synchronized int getMode() {
        checkAlive();
        return getInputMode();
    }

    /**
     * Sets the value: year 1 to 9999, month 0 to 11, a day of that month,
     * hour 0 to 23, minute 0 to 59, not 5 to 14 October 1582.
     */
    public synchronized void setTime(int year, int month, int day, int hour, int minute) {
        checkAlive();
        if (!isDate(year, month, day) || hour < 0 || hour > 23 || minute < 0 || minute > 59) {
            throw new IllegalArgumentException(year + "-" + month + "-" + day + " " + hour + ":" + minute);
        }
        setTime(year, (byte) month, (byte) day, (byte) hour, (byte) minute);
    }

    /** Leaves the field without a value. */
    public synchronized void clearTime() {
        checkAlive();
        invalidate();
    }

    public synchronized boolean hasTime() {
        checkAlive();
        return isValid();
    }

    /** The value as {year, month, day, hour, minute}; IllegalStateException without one. */
    public synchronized int[] getTime() {
        checkAlive();
        if (!isValid()) {
            throw new IllegalStateException("no value");
        }
        return new int[] {getYear(), getMonth(), getDay(), getHour(), getMinute()};
    }

    /** The field's label, null for none; OutOfMemoryError when it cannot be held. */
    public synchronized void setLabel(String label) {
        checkAlive();
        setTitle(label);
    }

    /** Whether the date exists in the field's calendar (years 1 to 9999). */
    public static boolean isDate(int year, int month, int day) {
        if (year < 1 || year > 9999 || month < 0 || month > 11 || day < 1 || day > daysInMonth(year, month)) {
            return false;
        }
        return !(year == 1582 && month == 9 && day > 4 && day < 15);
    }

    private static int daysInMonth(int year, int month) {
        if (month == 1) {
            boolean gregorian = year > 1582;
            boolean leap = gregorian ? year % 400 == 0 || (year % 4 == 0 && year % 100 != 0) : year % 4 == 0;
            return leap ? 29 : 28;
        }
        int m = month + 1;
        return 30 + (m + m / 8) % 2;
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static native int kind();

    private static native int modeDate();

    private static native int modeTime();

    private static native int modeDateTime();

    private static native int valueChanged();

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native void setDateInputMode(int mode);

    private native int getInputMode();

    private native void invalidate();

    private native boolean isValid();

    private native void setTime(int year, byte month, byte day, byte hour, byte minute);

    private native int getYear();

    private native byte getMonth();

    private native byte getDay();

    private native byte getHour();

    private native byte getMinute();

    private native void setTitle(String title);
}
