package tests;

import java.util.TimeZone;

/** The zones of the system's table, as TimeZone.getTimeZone gives them. */
final class ZoneSource {
    private ZoneSource() {
    }

    static String[] ids() {
        return TimeZone.getAvailableIDs();
    }

    static TimeZone zone(String id) {
        return TimeZone.getTimeZone(id);
    }
}
