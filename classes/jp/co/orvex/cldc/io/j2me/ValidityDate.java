package jp.co.orvex.cldc.io.j2me;

/**
 * A certificate's validity date as the natives give it: the text and its
 * form, 0 short (two-digit year, YYMMDDhhmmss) or 1 long (four digits), each
 * followed by 'Z' or an offset [+-]hhmm. The short form's years are 1950 to
 * 2049.
 */
public class ValidityDate {
    public static final int SHORT_FORM = 0;
    public static final int LONG_FORM = 1;

    byte[] arrayData;
    int timeType;

    /** The milliseconds since 1970 (UTC) of the filled date; -1 when it does not read. */
    public long toMillis() {
        if (arrayData == null) {
            return -1;
        }
        String text = new String(arrayData);
        if (timeType == SHORT_FORM && text.length() > 0) {
            char c = text.charAt(0);
            text = (c >= '5' ? "19" : "20") + text;
        }
        return millisOf(text);
    }

    /** The milliseconds of a four-digit-year text; -1 when it does not read. */
    public static long millisOf(String text) {
        if (text.length() < 15) {
            return -1;
        }
        int[] f = new int[6];
        int[] widths = {4, 2, 2, 2, 2, 2};
        int pos = 0;
        for (int i = 0; i < 6; i++) {
            f[i] = number(text, pos, widths[i]);
            if (f[i] < 0) {
                return -1;
            }
            pos += widths[i];
        }
        long offsetMinutes = 0;
        char zone = text.charAt(pos);
        if (zone == '+' || zone == '-') {
            if (text.length() != pos + 5) {
                return -1;
            }
            int h = number(text, pos + 1, 2);
            int m = number(text, pos + 3, 2);
            if (h < 0 || m < 0) {
                return -1;
            }
            offsetMinutes = (zone == '+' ? 1 : -1) * (h * 60L + m);
        } else if (zone != 'Z' || text.length() != pos + 1) {
            return -1;
        }
        if (f[1] < 1 || f[1] > 12 || f[2] < 1 || f[2] > 31 || f[3] > 23 || f[4] > 59 || f[5] > 60) {
            return -1;
        }
        long days = daysFromEpoch(f[0], f[1], f[2]);
        long seconds = ((days * 24 + f[3]) * 60 + f[4]) * 60 + f[5] - offsetMinutes * 60;
        return seconds * 1000;
    }

    /** Days from 1970-01-01 to the date of the proleptic Gregorian calendar. */
    public static long daysFromEpoch(int year, int month, int day) {
        long y = month <= 2 ? year - 1 : year;
        long era = (y >= 0 ? y : y - 399) / 400;
        long yoe = y - era * 400;
        long mp = (month + 9) % 12;
        long doy = (153 * mp + 2) / 5 + day - 1;
        long doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
        return era * 146097 + doe - 719468;
    }

    private static int number(String text, int pos, int width) {
        if (pos + width > text.length()) {
            return -1;
        }
        int v = 0;
        for (int i = pos; i < pos + width; i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                return -1;
            }
            v = v * 10 + (c - '0');
        }
        return v;
    }
}
