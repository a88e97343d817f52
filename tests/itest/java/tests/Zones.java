package tests;

import java.util.Calendar;
import java.util.Date;
import java.util.TimeZone;

/**
 * The system's time zones against SimpleTimeZone over the same rows: for
 * every zone its ID, raw offset and daylight flag; in 1970, 2005 and 2037
 * each change of the offset (found in weekly steps, then by bisection to
 * the millisecond) with the offsets around it, the calendar fields just
 * before and at it, and the instant a calendar gives for a wall-clock time
 * in the skipped or repeated hour; then the offset and fields at seeded
 * instants. Offsets come from getOffset over the local standard date, as
 * the calendar asks for them.
 */
public final class Zones {
    private Zones() {
    }

    private static final long DAY = 24L * 60 * 60 * 1000;
    private static final long WEEK = 7 * DAY;
    private static final int[] YEARS = { 1970, 2005, 2037 };
    private static final int[] FIELDS = {
        Calendar.YEAR, Calendar.MONTH, Calendar.DATE, Calendar.DAY_OF_WEEK, Calendar.HOUR_OF_DAY, Calendar.MINUTE,
        Calendar.SECOND, Calendar.MILLISECOND,
    };

    private static long floorDiv(long a, long b) {
        long q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    }

    private static int floorDiv(int a, int b) {
        int q = a / b;
        return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
    }

    /**
     * {year, month (0-based), day, day of week (1 Sunday)} of a day count
     * since 1970. In int arithmetic: the day counts here (1969 to 2039) are
     * small, and a long division costs the 32-bit VM a library call.
     */
    private static int[] civil(int days) {
        int z = days + 719468;
        int era = floorDiv(z, 146097);
        int dayOfEra = z - era * 146097;
        int yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
        int dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
        int mp = (5 * dayOfYear + 2) / 153;
        int month = mp < 10 ? mp + 2 : mp - 10;
        int year = yearOfEra + era * 400 + (month < 2 ? 1 : 0);
        int day = dayOfYear - (153 * mp + 2) / 5 + 1;
        int weekday = days + 4 - floorDiv(days + 4, 7) * 7 + 1;
        return new int[] { year, month, day, weekday };
    }

    /** Milliseconds since 1970 of 1 January of the year, UTC. */
    private static long yearStart(int year) {
        long y = year - 1;
        long days = 365 * (y - 1969) + floorDiv(y, 4) - floorDiv(y, 100) + floorDiv(y, 400) - (492 - 19 + 4);
        return days * DAY;
    }

    /** The zone's offset at the instant, through its local standard date. */
    static int offsetAt(TimeZone zone, long instant) {
        long local = instant + zone.getRawOffset();
        long days = floorDiv(local, DAY);
        int[] date = civil((int) days);
        return zone.getOffset(1, date[0], date[1], date[2], date[3], (int) (local - days * DAY));
    }

    private static void fields(String label, TimeZone zone, long instant) {
        Calendar c = Calendar.getInstance(zone);
        c.setTime(new Date(instant));
        Line.label(label);
        Out.printLong(instant);
        for (int i = 0; i < FIELDS.length; i++) {
            Out.printChar(' ');
            Out.printInt(c.get(FIELDS[i]));
        }
        Out.newLine();
    }

    /** The instant a calendar in the zone gives for the wall-clock time (local milliseconds). */
    private static void wallClock(String label, TimeZone zone, long wall) {
        long days = floorDiv(wall, DAY);
        int[] date = civil((int) days);
        int millis = (int) (wall - days * DAY);
        Calendar c = Calendar.getInstance(zone);
        c.set(Calendar.YEAR, date[0]);
        c.set(Calendar.MONTH, date[1]);
        c.set(Calendar.DATE, date[2]);
        c.set(Calendar.HOUR_OF_DAY, millis / 3600000);
        c.set(Calendar.MINUTE, millis / 60000 % 60);
        c.set(Calendar.SECOND, millis / 1000 % 60);
        c.set(Calendar.MILLISECOND, millis % 1000);
        Line.label(label);
        Out.printLong(wall);
        Out.printChar(' ');
        Out.printLong(c.getTime().getTime());
        Out.newLine();
    }

    private static void changes(TimeZone zone, int year) {
        long from = yearStart(year) - DAY;
        long to = yearStart(year + 1) + DAY;
        int before = offsetAt(zone, from);
        for (long t = from; t < to; t += WEEK) {
            int next = offsetAt(zone, t + WEEK);
            if (next == before) {
                continue;
            }
            long low = t;
            long high = t + WEEK;
            while (high - low > 1) {
                long mid = low + (high - low) / 2;
                if (offsetAt(zone, mid) == before) {
                    low = mid;
                } else {
                    high = mid;
                }
            }
            int after = offsetAt(zone, high);
            Line.label("change");
            Out.printLong(high);
            Out.printChar(' ');
            Out.printInt(before);
            Out.printChar(' ');
            Out.printInt(after);
            Out.newLine();
            fields("before", zone, high - 1);
            fields("at", zone, high);
            long lowWall = high + Math.min(before, after);
            long highWall = high + Math.max(before, after);
            wallClock(after > before ? "skipped" : "repeated", zone, lowWall + (highWall - lowWall) / 2);
            wallClock("edge", zone, highWall);
            before = offsetAt(zone, t + WEEK);
        }
    }

    public static void main(String[] args) {
        String[] ids = ZoneSource.ids();
        long seed = 2005;
        long span = yearStart(2038) - yearStart(1970);
        for (int i = 0; i < ids.length; i++) {
            TimeZone zone = ZoneSource.zone(ids[i]);
            Line.label("zone");
            Out.printInt(i);
            Out.printChar(' ');
            Out.printString(zone.getID());
            Out.printChar(' ');
            Out.printInt(zone.getRawOffset());
            Out.printChar(' ');
            Out.printBoolean(zone.useDaylightTime());
            Out.newLine();
            for (int y = 0; y < YEARS.length; y++) {
                changes(zone, YEARS[y]);
            }
            for (int k = 0; k < 6; k++) {
                seed = seed * 6364136223846793005L + 1442695040888963407L;
                long instant = (seed >>> 1) % span;
                Line.at("offset", k);
                Out.printInt(offsetAt(zone, instant));
                Out.newLine();
                fields("seeded", zone, instant);
            }
        }
    }
}
