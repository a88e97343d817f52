/*
 * Writes the time-zone rows of the class library (natives/time_zone_rows.cpp)
 * on standard output, from the host JDK's zone rules for 2005. Run as
 * `java TimeZoneRows.java`; a build check reruns it and compares the output
 * with the committed file. Notes for the reviewer go to standard error.
 *
 * Each of the 320 zones gets one row: the offset of its ID in the ID pool,
 * rawOffset, startTime, endTime and dstSavings in minutes, and the six rule
 * bytes of SimpleTimeZone (month 0-based; day -1 with a weekday for the
 * last weekday of the month, day 1, 8, 15 or 22 with a negated weekday for
 * the first weekday on or after it). Eight rows are fixed by hand (FIXED);
 * the others come from the JDK:
 *   - three-letter IDs resolve as ZoneId.SHORT_IDS maps them, Asia/Alma-Ata
 *     as Asia/Almaty and Asia/Ishigaki as Asia/Tokyo;
 *   - rawOffset is the standard offset at the end of 2005;
 *   - a zone with exactly two transitions in 2005, one into and one out of
 *     daylight time by the same amount over one standard offset, gets a rule
 *     whose times are the wall-clock times just before each transition;
 *     every other zone keeps no daylight time.
 * The check runs SimpleTimeZone over every row and compares its offset with
 * the zone's at every half hour of 2005; a row that disagrees is named on
 * standard error (kept as written).
 */
import java.time.DayOfWeek;
import java.time.Instant;
import java.time.LocalDateTime;
import java.time.ZoneId;
import java.time.ZoneOffset;
import java.time.zone.ZoneOffsetTransition;
import java.time.zone.ZoneRules;
import java.util.ArrayList;
import java.util.List;
import java.util.SimpleTimeZone;

public final class TimeZoneRows {
    private TimeZoneRows() {
    }

    private static final String[] IDS = {
        "GMT", "UTC", "America/Adak", "America/Anchorage", "AST", "America/Vancouver", "America/Tijuana",
        "America/Los_Angeles", "PST", "America/Dawson_Creek", "America/Phoenix", "PNT", "America/Edmonton",
        "America/Mazatlan", "America/Denver", "MST", "America/Belize", "America/Regina", "America/Guatemala",
        "America/Tegucigalpa", "America/El_Salvador", "America/Costa_Rica", "America/Winnipeg",
        "America/Mexico_City", "America/Chicago", "CST", "America/Porto_Acre", "America/Bogota",
        "America/Guayaquil", "America/Jamaica", "America/Cayman", "America/Managua", "America/Panama",
        "America/Lima", "America/Indianapolis", "IET", "America/Nassau", "America/Montreal", "America/Havana",
        "America/Port-au-Prince", "America/Grand_Turk", "America/New_York", "EST", "America/Antigua",
        "America/Anguilla", "America/Curacao", "America/Aruba", "America/Barbados", "America/La_Paz",
        "America/Manaus", "America/Dominica", "America/Santo_Domingo", "America/Grenada", "America/Guadeloupe",
        "America/Guyana", "America/St_Kitts", "America/St_Lucia", "America/Martinique", "America/Montserrat",
        "America/Puerto_Rico", "PRT", "America/Port_of_Spain", "America/St_Vincent", "America/Tortola",
        "America/St_Thomas", "America/Caracas", "America/Cuiaba", "America/Halifax", "America/Thule",
        "America/Asuncion", "America/Santiago", "America/St_Johns", "CNT", "America/Fortaleza",
        "America/Cayenne", "America/Paramaribo", "America/Montevideo", "America/Buenos_Aires", "AGT",
        "America/Godthab", "America/Miquelon", "America/Sao_Paulo", "BET", "America/Noronha",
        "America/Scoresbysund", "Antarctica/Palmer", "Antarctica/Mawson", "Antarctica/Casey",
        "Antarctica/DumontDUrville", "Antarctica/McMurdo", "Australia/Perth", "Australia/Darwin", "ACT",
        "Australia/Adelaide", "Australia/Brisbane", "Australia/Sydney", "AET", "Australia/Lord_Howe",
        "Atlantic/Bermuda", "Atlantic/Stanley", "Atlantic/South_Georgia", "Atlantic/Jan_Mayen",
        "Atlantic/Cape_Verde", "Atlantic/Azores", "Atlantic/Reykjavik", "Atlantic/Faeroe", "Atlantic/Canary",
        "Africa/Ouagadougou", "Africa/Abidjan", "Africa/Accra", "Africa/Banjul", "Africa/Conakry",
        "Africa/Bissau", "Africa/Monrovia", "Africa/Casablanca", "Africa/Timbuktu", "Africa/Nouakchott",
        "Atlantic/St_Helena", "Africa/Freetown", "Africa/Dakar", "Africa/Sao_Tome", "Africa/Lome",
        "Africa/Luanda", "Africa/Porto-Novo", "Africa/Bangui", "Africa/Kinshasa", "Africa/Douala",
        "Africa/Libreville", "Africa/Malabo", "Africa/Niamey", "Africa/Lagos", "Africa/Ndjamena", "Africa/Tunis",
        "Africa/Algiers", "Africa/Tripoli", "Africa/Windhoek", "Africa/Bujumbura", "Africa/Gaborone",
        "Africa/Lubumbashi", "Africa/Maseru", "Africa/Blantyre", "Africa/Maputo", "Africa/Kigali",
        "Africa/Khartoum", "Africa/Mbabane", "Africa/Lusaka", "Africa/Harare", "CAT", "Africa/Johannesburg",
        "Africa/Cairo", "ART", "Africa/Djibouti", "Africa/Asmera", "Africa/Addis_Ababa", "EAT", "Africa/Nairobi",
        "Africa/Mogadishu", "Africa/Dar_es_Salaam", "Africa/Kampala", "Europe/Dublin", "Europe/Lisbon",
        "Europe/London", "Europe/Andorra", "Europe/Tirane", "Europe/Vienna", "Europe/Brussels", "Europe/Zurich",
        "Europe/Prague", "Europe/Berlin", "Europe/Copenhagen", "Europe/Madrid", "Europe/Gibraltar",
        "Europe/Budapest", "Europe/Rome", "Europe/Vaduz", "Europe/Luxembourg", "Europe/Monaco", "Europe/Malta",
        "Europe/Amsterdam", "Europe/Oslo", "Europe/Warsaw", "Europe/Stockholm", "Europe/Belgrade",
        "Europe/Paris", "ECT", "Europe/Sofia", "Europe/Minsk", "Europe/Tallinn", "Europe/Helsinki",
        "Europe/Athens", "Europe/Vilnius", "Europe/Riga", "Europe/Chisinau", "Europe/Bucharest",
        "Europe/Kaliningrad", "Europe/Kiev", "Europe/Istanbul", "EET", "Europe/Simferopol", "Europe/Moscow",
        "Europe/Samara", "Asia/Nicosia", "Asia/Jerusalem", "Asia/Amman", "Asia/Beirut", "Asia/Damascus",
        "Asia/Bahrain", "Asia/Kuwait", "Asia/Qatar", "Asia/Aden", "Asia/Riyadh", "Asia/Baghdad", "Asia/Tehran",
        "MET", "Asia/Dubai", "Asia/Muscat", "Asia/Yerevan", "NET", "Asia/Baku", "Asia/Aqtau", "Asia/Kabul",
        "Asia/Tbilisi", "Asia/Dushanbe", "Asia/Ashkhabad", "Asia/Tashkent", "Asia/Karachi", "PLT",
        "Asia/Bishkek", "Asia/Aqtobe", "Asia/Yekaterinburg", "Asia/Calcutta", "IST", "Asia/Katmandu",
        "Asia/Thimbu", "Asia/Colombo", "Asia/Dacca", "BST", "Asia/Alma-Ata", "Asia/Novosibirsk", "Asia/Rangoon",
        "Asia/Jakarta", "Asia/Phnom_Penh", "Asia/Vientiane", "Asia/Saigon", "VST", "Asia/Bangkok",
        "Asia/Krasnoyarsk", "Asia/Brunei", "Asia/Hong_Kong", "Asia/Ujung_Pandang", "Asia/Ishigaki", "Asia/Macao",
        "Asia/Kuala_Lumpur", "Asia/Manila", "Asia/Singapore", "Asia/Taipei", "Asia/Shanghai", "CTT",
        "Asia/Ulan_Bator", "Asia/Irkutsk", "Asia/Jayapura", "Asia/Pyongyang", "Asia/Seoul", "Asia/Tokyo", "JST",
        "Asia/Yakutsk", "Asia/Vladivostok", "Asia/Magadan", "Asia/Kamchatka", "Asia/Anadyr", "Indian/Comoro",
        "Indian/Antananarivo", "Indian/Mayotte", "Indian/Mauritius", "Indian/Reunion", "Indian/Mahe",
        "Indian/Kerguelen", "Indian/Chagos", "Indian/Maldives", "Indian/Cocos", "Indian/Christmas",
        "Pacific/Palau", "Pacific/Truk", "Pacific/Guam", "Pacific/Saipan", "Pacific/Port_Moresby",
        "Pacific/Ponape", "Pacific/Efate", "Pacific/Guadalcanal", "SST", "Pacific/Noumea", "Pacific/Niue",
        "Pacific/Apia", "MIT", "Pacific/Pago_Pago", "Pacific/Tahiti", "Pacific/Fakaofo", "Pacific/Honolulu",
        "HST", "Pacific/Rarotonga", "Pacific/Marquesas", "Pacific/Gambier", "Pacific/Pitcairn",
        "Pacific/Galapagos", "Pacific/Easter", "Pacific/Norfolk", "Pacific/Kosrae", "Pacific/Tarawa",
        "Pacific/Majuro", "Pacific/Nauru", "Pacific/Funafuti", "Pacific/Wake", "Pacific/Wallis", "Pacific/Fiji",
        "Pacific/Auckland", "NST", "Pacific/Chatham", "Pacific/Enderbury", "Pacific/Tongatapu",
        "Pacific/Kiritimati",
    };

    /**
     * The rows fixed by hand: index, then rawOffset, startTime, endTime,
     * dstSavings and the six rule bytes.
     */
    private static final int[][] FIXED = {
        { 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 7, -480, 120, 120, 60, 3, 1, -1, 9, -1, 1 },
        { 81, -180, 0, 0, 60, 9, 1, -1, 1, 11, -1 },
        { 95, 600, 120, 180, 60, 9, -1, 1, 2, -1, 1 },
        { 161, 0, 60, 60, 60, 2, -1, 1, 9, -1, 1 },
        { 230, 330, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 263, 540, 0, 0, 0, 0, 0, 0, 0, 0, 0 },
        { 316, 765, 165, 225, 60, 9, 1, -1, 2, 15, -1 },
    };

    private static final int YEAR = 2005;
    private static final Instant YEAR_START = LocalDateTime.of(YEAR, 1, 1, 0, 0).toInstant(ZoneOffset.UTC);
    private static final Instant YEAR_END = LocalDateTime.of(YEAR + 1, 1, 1, 0, 0).toInstant(ZoneOffset.UTC);

    static ZoneRules rulesOf(String id) {
        String name = id.equals("Asia/Alma-Ata") ? "Asia/Almaty" : id.equals("Asia/Ishigaki") ? "Asia/Tokyo" : id;
        return ZoneId.of(name, ZoneId.SHORT_IDS).getRules();
    }

    private static int minutes(int seconds, String id) {
        if (seconds % 60 != 0) {
            throw new IllegalStateException(id + ": offset of " + seconds + " s is no whole minute");
        }
        return seconds / 60;
    }

    /** The transitions whose local time before them lies in 2005. */
    private static List<ZoneOffsetTransition> transitions(ZoneRules rules) {
        List<ZoneOffsetTransition> found = new ArrayList<>();
        ZoneOffsetTransition t = rules.nextTransition(YEAR_START.minusSeconds(2 * 86400));
        while (t != null && t.getDateTimeBefore().getYear() <= YEAR) {
            if (t.getDateTimeBefore().getYear() == YEAR) {
                found.add(t);
            }
            t = rules.nextTransition(t.getInstant());
        }
        return found;
    }

    /** The month, day and day-of-week bytes of a transition's local time. */
    private static int[] ruleDay(LocalDateTime local) {
        int weekday = local.getDayOfWeek() == DayOfWeek.SUNDAY ? 1 : local.getDayOfWeek().getValue() + 1;
        int dom = local.getDayOfMonth();
        int month = local.getMonthValue() - 1;
        if (dom > local.toLocalDate().lengthOfMonth() - 7) {
            return new int[] { month, -1, weekday };
        }
        return new int[] { month, 1 + 7 * ((dom - 1) / 7), -weekday };
    }

    /** The row values of a zone from its 2005 rules (rawOffset onwards). */
    static int[] derive(String id) {
        ZoneRules rules = rulesOf(id);
        int raw = minutes(rules.getStandardOffset(YEAR_END.minusSeconds(1)).getTotalSeconds(), id);
        int[] row = { raw, 0, 0, 0, 0, 0, 0, 0, 0, 0 };
        List<ZoneOffsetTransition> list = transitions(rules);
        if (list.size() != 2) {
            return row;
        }
        ZoneOffsetTransition start = list.get(0).isGap() ? list.get(0) : list.get(1);
        ZoneOffsetTransition end = start == list.get(0) ? list.get(1) : list.get(0);
        int gain = start.getOffsetAfter().getTotalSeconds() - start.getOffsetBefore().getTotalSeconds();
        int loss = end.getOffsetBefore().getTotalSeconds() - end.getOffsetAfter().getTotalSeconds();
        int standard = raw * 60;
        boolean oneStandard = start.getOffsetBefore().getTotalSeconds() == standard
                && end.getOffsetAfter().getTotalSeconds() == standard
                && rules.getStandardOffset(start.getInstant()).getTotalSeconds() == standard
                && rules.getStandardOffset(end.getInstant()).getTotalSeconds() == standard;
        if (!start.isGap() || end.isGap() || gain != loss || !oneStandard) {
            return row;
        }
        LocalDateTime startLocal = start.getDateTimeBefore();
        LocalDateTime endLocal = end.getDateTimeBefore();
        int[] s = ruleDay(startLocal);
        int[] e = ruleDay(endLocal);
        row[1] = startLocal.getHour() * 60 + startLocal.getMinute();
        row[2] = endLocal.getHour() * 60 + endLocal.getMinute();
        row[3] = minutes(gain, id);
        row[4] = s[0];
        row[5] = s[1];
        row[6] = s[2];
        row[7] = e[0];
        row[8] = e[1];
        row[9] = e[2];
        return row;
    }

    /** SimpleTimeZone over row values (rawOffset onwards), as the VM reads them. */
    static SimpleTimeZone zoneOf(String id, int[] r) {
        if (r[3] == 0) {
            return new SimpleTimeZone(r[0] * 60000, id);
        }
        return new SimpleTimeZone(r[0] * 60000, id, r[4], r[5], r[6], r[1] * 60000, r[7], r[8], r[9], r[2] * 60000,
                r[3] * 60000);
    }

    /** The first half hour of 2005 at which the row and the zone differ, or null. */
    static Instant firstDifference(String id, int[] row) {
        SimpleTimeZone zone = zoneOf(id, row);
        ZoneRules rules = rulesOf(id);
        for (Instant t = YEAR_START; t.isBefore(YEAR_END); t = t.plusSeconds(1800)) {
            if (zone.getOffset(t.toEpochMilli()) != rules.getOffset(t).getTotalSeconds() * 1000) {
                return t;
            }
        }
        return null;
    }

    public static void main(String[] args) {
        int[][] rows = new int[IDS.length][];
        boolean[] fixed = new boolean[IDS.length];
        for (int[] f : FIXED) {
            int[] values = new int[10];
            System.arraycopy(f, 1, values, 0, 10);
            rows[f[0]] = values;
            fixed[f[0]] = true;
        }
        for (int i = 0; i < IDS.length; i++) {
            if (rows[i] == null) {
                rows[i] = derive(IDS[i]);
            }
            Instant difference = firstDifference(IDS[i], rows[i]);
            if (difference != null) {
                System.err.println((fixed[i] ? "fixed row contradicted by the zone data: " : "rule cannot follow: ")
                        + i + " " + IDS[i] + " (first at " + difference + ")");
            }
        }
        StringBuilder out = new StringBuilder();
        out.append("// The time-zone rows and their ID pool, written by tools/timezones/TimeZoneRows.java;\n");
        out.append("// do not edit. Row: {pool offset, rawOffset, startTime, endTime, dstSavings (minutes),\n");
        out.append("// startMonth, startDay, startDayOfWeek, endMonth, endDay, endDayOfWeek}.\n");
        out.append("#include \"natives/time_zone_rows.h\"\n\n");
        out.append("// clang-format off\n");
        out.append("const char kVsTimeZoneIdPool[] =\n");
        int[] offsets = new int[IDS.length];
        int pool = 0;
        for (int i = 0; i < IDS.length; i++) {
            offsets[i] = pool;
            pool += IDS[i].length() + 1;
            out.append("    \"").append(IDS[i]).append(i == IDS.length - 1 ? "\";\n" : "\\0\"\n");
        }
        out.append("\nconst VsTimeZoneRow kVsTimeZoneRows[kVsTimeZoneRowCount] = {\n");
        for (int i = 0; i < IDS.length; i++) {
            out.append("    {").append(String.format("%4d", offsets[i]));
            for (int v : rows[i]) {
                out.append(", ").append(String.format("%4d", v));
            }
            out.append("},  // ").append(i).append(' ').append(IDS[i]).append('\n');
        }
        out.append("};\n");
        out.append("// clang-format on\n\n");
        out.append("static_assert(sizeof(kVsTimeZoneIdPool) == ").append(pool).append(");\n");
        System.out.print(out);
    }
}
