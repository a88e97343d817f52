package com.sun.cldc.util.j2me;

import java.util.TimeZone;

/**
 * The system's time zones: the 320 rows of the VM's zone table, found by
 * exact ID. The named int fields hold a zone's offset and daylight-saving
 * rule as java.util.SimpleTimeZone keeps them: offsets and times of day in
 * milliseconds (start and end times as wall-clock times), month 0-based,
 * and day and day of week in its encoding:
 *
 *   day of week 0           the day of the month itself
 *   day > 0, day of week > 0  the day-th such weekday of the month
 *   day < 0, day of week > 0  counted from the month's end (-1: the last)
 *   day > 0, day of week < 0  the first such weekday on or after the day
 *   day < 0, day of week < 0  the last such weekday on or before -day
 *
 * The row copy sets only the table's non-zero values, so a zone without
 * daylight time keeps every rule field 0.
 */
public class TimeZoneImpl extends TimeZone {
    private static final int MILLIS_PER_DAY = 24 * 60 * 60 * 1000;

    private final String id;
    private int rawOffset;
    private int startTime;
    private int endTime;
    private int dstSavings;
    private int startMonth;
    private int startDay;
    private int startDayOfWeek;
    private int endMonth;
    private int endDay;
    private int endDayOfWeek;
    /**
     * The daylight bounds of the year last asked for: {year, startOf(year),
     * endOf(year)}. A zone's rule never changes, and callers ask for runs
     * of instants in one year (a calendar, a search for a change); the
     * array is replaced whole, so a reader sees one year's bounds.
     */
    private long[] lastBounds;

    private TimeZoneImpl(String id) {
        this.id = id;
    }

    /** The row whose ID equals id exactly, or -1. */
    private static native int nFindIndex(String id);

    /** Sets this zone's fields from the row (0..319) of the table. */
    private native void nCopyRow(int index);

    /** The ID of the row, or null outside the table. */
    private static native String nGetId(int index);

    /** The number of rows. */
    private static native int nGetCount();

    /** The platform's default zone ID, or null. */
    private static native String nGetDefaultId();

    /** A new zone of ID, or null when the system does not know ID. */
    public static TimeZone forID(String id) {
        int index = nFindIndex(id);
        if (index < 0) {
            return null;
        }
        TimeZoneImpl zone = new TimeZoneImpl(nGetId(index));
        zone.nCopyRow(index);
        return zone;
    }

    /** The platform's default zone, or GMT when it names none the system knows. */
    public static TimeZone defaultZone() {
        String id = nGetDefaultId();
        TimeZone zone = id != null ? forID(id) : null;
        return zone != null ? zone : forID("GMT");
    }

    /** A new array of every known ID, in table order. */
    public static String[] availableIDs() {
        String[] ids = new String[nGetCount()];
        for (int i = 0; i < ids.length; i++) {
            ids[i] = nGetId(i);
        }
        return ids;
    }

    public String getID() {
        return id;
    }

    private static boolean isLeap(int year) {
        return (year & 3) == 0 && (year % 100 != 0 || year % 400 == 0);
    }

    private static int monthLength(int year, int month) {
        if (month == 1) {
            return isLeap(year) ? 29 : 28;
        }
        return month == 3 || month == 5 || month == 8 || month == 10 ? 30 : 31;
    }

    private static long floorDiv(long a, long b) {
        long q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    }

    /** Days since 1970-01-01 of the proleptic Gregorian date (month 0-based). */
    private static long days(long year, int month, int day) {
        long y = month < 2 ? year - 1 : year;
        long era = floorDiv(y, 400);
        long yearOfEra = y - era * 400;
        long dayOfYear = (153 * (month < 2 ? month + 10 : month - 2) + 2) / 5 + day - 1;
        return era * 146097 + yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear - 719468;
    }

    /** The day of week (1 Sunday .. 7 Saturday) of a day count. */
    private static int weekday(long days) {
        return (int) (days + 4 - floorDiv(days + 4, 7) * 7) + 1;
    }

    /** The day count of a rule's day in the year. */
    private static long ruleDay(int year, int month, int day, int dayOfWeek) {
        if (dayOfWeek == 0) {
            return days(year, month, day);
        }
        if (dayOfWeek > 0) {
            if (day > 0) {
                long first = days(year, month, 1);
                return first + ((dayOfWeek - weekday(first) + 7) % 7) + 7 * (day - 1);
            }
            long last = days(year, month, monthLength(year, month));
            return last - ((weekday(last) - dayOfWeek + 7) % 7) + 7 * (day + 1);
        }
        int weekdayWanted = -dayOfWeek;
        if (day > 0) {
            long from = days(year, month, day);
            return from + ((weekdayWanted - weekday(from) + 7) % 7);
        }
        long upTo = days(year, month, -day);
        return upTo - ((weekday(upTo) - weekdayWanted + 7) % 7);
    }

    /** The instant (UTC milliseconds) daylight time starts in the year. */
    private long startOf(int year) {
        return ruleDay(year, startMonth, startDay, startDayOfWeek) * MILLIS_PER_DAY + startTime - rawOffset;
    }

    /** The instant daylight time ends in the year (its time is a daylight wall-clock time). */
    private long endOf(int year) {
        return ruleDay(year, endMonth, endDay, endDayOfWeek) * MILLIS_PER_DAY + endTime - dstSavings - rawOffset;
    }

    /**
     * The offset at the local standard time of the date, as SimpleTimeZone
     * gives it: the era must be 0 (BC) or 1 (AD), the date exist, the day
     * of week lie in 1..7 and millis within the day; daylight time counts
     * in AD only.
     */
    public int getOffset(int era, int year, int month, int day, int dayOfWeek, int millis) {
        if (era < 0 || era > 1 || month < 0 || month > 11 || day < 1 || dayOfWeek < 1 || dayOfWeek > 7
                || millis < 0 || millis >= MILLIS_PER_DAY) {
            throw new IllegalArgumentException();
        }
        int y = era == 0 ? 1 - year : year;
        if (day > monthLength(y, month)) {
            throw new IllegalArgumentException();
        }
        if (!useDaylightTime() || era == 0) {
            return rawOffset;
        }
        long time = days(y, month, day) * MILLIS_PER_DAY + millis - rawOffset;
        long[] bounds = lastBounds;
        if (bounds == null || bounds[0] != y) {
            bounds = new long[] { y, startOf(y), endOf(y) };
            lastBounds = bounds;
        }
        long start = bounds[1];
        long end = bounds[2];
        boolean daylight;
        if (start <= end) {
            daylight = time >= start && time < end;
        } else if (time < end) {
            daylight = time >= startOf(y - 1);
        } else {
            daylight = time >= start && time < endOf(y + 1);
        }
        return daylight ? rawOffset + dstSavings : rawOffset;
    }

    public int getRawOffset() {
        return rawOffset;
    }

    public boolean useDaylightTime() {
        return startDay != 0 && endDay != 0;
    }
}
