package jp.co.orvex.cldc.io.j2me.http;

import java.io.IOException;
import java.util.Vector;
import jp.co.orvex.cldc.io.j2me.ValidityDate;

/**
 * The response header block of an HTTP connection: the status line
 * ("HTTP/x.y code message") and the fields ("key: value", continuation
 * lines joined to the field before), up to the empty line. Keys are found
 * without regard to case; the index getters keep the order of the block.
 * Bytes are read as ISO 8859-1. A block that does not read throws
 * IOException, and nothing else.
 */
public class HttpResponseParser {
    private static final String[] MONTHS = {"jan", "feb", "mar", "apr", "may", "jun",
                                            "jul", "aug", "sep", "oct", "nov", "dec"};
    private static final String[] DAYS = {"mon", "tue", "wed", "thu", "fri", "sat", "sun"};

    private String version;
    private int code;
    private String message;
    private final Vector keys = new Vector();
    private final Vector values = new Vector();

    private HttpResponseParser() {
    }

    /** The block of the first length bytes, which end with its empty line or not. */
    public static HttpResponseParser parse(byte[] block, int length) throws IOException {
        if (block == null || length < 0 || length > block.length) {
            throw new IOException("no response header");
        }
        HttpResponseParser p = new HttpResponseParser();
        int pos = 0;
        boolean first = true;
        while (pos < length) {
            int end = pos;
            while (end < length && block[end] != '\n') {
                end++;
            }
            int stop = end;
            if (stop > pos && block[stop - 1] == '\r') {
                stop--;
            }
            String line = latin1(block, pos, stop - pos);
            pos = end + 1;
            if (first) {
                p.statusLine(line);
                first = false;
            } else if (line.length() == 0) {
                break;
            } else {
                p.field(line);
            }
        }
        if (first) {
            throw new IOException("no status line");
        }
        return p;
    }

    private static String latin1(byte[] b, int off, int len) {
        char[] c = new char[len];
        for (int i = 0; i < len; i++) {
            c[i] = (char) (b[off + i] & 0xFF);
        }
        return new String(c);
    }

    private void statusLine(String line) throws IOException {
        if (!line.startsWith("HTTP/")) {
            throw new IOException("bad status line");
        }
        int space = line.indexOf(' ');
        if (space < 0 || line.length() < space + 4) {
            throw new IOException("bad status line");
        }
        version = line.substring(0, space);
        int c = 0;
        for (int i = space + 1; i < space + 4; i++) {
            char d = line.charAt(i);
            if (d < '0' || d > '9') {
                throw new IOException("bad status code");
            }
            c = c * 10 + (d - '0');
        }
        if (line.length() > space + 4 && line.charAt(space + 4) != ' ') {
            throw new IOException("bad status code");
        }
        code = c;
        message = line.length() > space + 5 ? line.substring(space + 5) : "";
    }

    private void field(String line) throws IOException {
        char c = line.charAt(0);
        if (c == ' ' || c == '\t') {
            if (values.isEmpty()) {
                throw new IOException("continuation without a field");
            }
            int last = values.size() - 1;
            values.setElementAt(values.elementAt(last) + " " + line.trim(), last);
            return;
        }
        int colon = line.indexOf(':');
        if (colon <= 0) {
            throw new IOException("bad header field");
        }
        keys.addElement(line.substring(0, colon).trim());
        values.addElement(line.substring(colon + 1).trim());
    }

    public String getVersion() {
        return version;
    }

    public int getCode() {
        return code;
    }

    public String getMessage() {
        return message;
    }

    public int count() {
        return keys.size();
    }

    /** The value of the first field of the key (any case), or null. */
    public String get(String key) {
        if (key == null) {
            return null;
        }
        for (int i = 0; i < keys.size(); i++) {
            if (key.equalsIgnoreCase((String) keys.elementAt(i))) {
                return (String) values.elementAt(i);
            }
        }
        return null;
    }

    public String keyAt(int n) {
        return n >= 0 && n < keys.size() ? (String) keys.elementAt(n) : null;
    }

    public String valueAt(int n) {
        return n >= 0 && n < values.size() ? (String) values.elementAt(n) : null;
    }

    /**
     * The milliseconds (UTC) of an HTTP date in the RFC 1123, RFC 850 or
     * asctime form; -1 when the text does not read as one.
     */
    public static long parseDate(String text) {
        if (text == null) {
            return -1;
        }
        int day = -1;
        int month = -1;
        int year = -1;
        int[] time = null;
        int pos = 0;
        int n = text.length();
        while (pos < n) {
            char c = text.charAt(pos);
            if (c == ' ' || c == ',' || c == '-' || c == '\t') {
                pos++;
                continue;
            }
            int end = pos;
            while (end < n && " ,-\t".indexOf(text.charAt(end)) < 0) {
                end++;
            }
            String token = text.substring(pos, end);
            pos = end;
            if (token.indexOf(':') >= 0) {
                if (time != null) {
                    return -1;
                }
                time = clock(token);
                if (time == null) {
                    return -1;
                }
            } else if (digits(token)) {
                if (token.length() > 4) {
                    return -1;
                }
                int v = Integer.parseInt(token);
                if (day < 0 && token.length() <= 2) {
                    day = v;
                } else if (year < 0) {
                    year = token.length() <= 2 ? (v > 68 ? 1900 + v : 2000 + v) : v;
                } else {
                    return -1;
                }
            } else {
                String t = token.toLowerCase();
                int m = prefixIndex(MONTHS, t);
                if (m >= 0 && month < 0 && t.length() == 3) {
                    month = m + 1;
                } else if (prefixIndex(DAYS, t) < 0 && !t.equals("gmt") && !t.equals("utc")) {
                    return -1;
                }
            }
        }
        if (day < 1 || day > 31 || month < 0 || year < 0 || time == null) {
            return -1;
        }
        long days = ValidityDate.daysFromEpoch(year, month, day);
        return (((days * 24 + time[0]) * 60 + time[1]) * 60 + time[2]) * 1000;
    }

    private static boolean digits(String s) {
        for (int i = 0; i < s.length(); i++) {
            if (s.charAt(i) < '0' || s.charAt(i) > '9') {
                return false;
            }
        }
        return s.length() > 0;
    }

    // hh:mm:ss as {h, m, s}, or null.
    private static int[] clock(String token) {
        if (token.length() != 8 || token.charAt(2) != ':' || token.charAt(5) != ':') {
            return null;
        }
        String h = token.substring(0, 2);
        String m = token.substring(3, 5);
        String s = token.substring(6, 8);
        if (!digits(h) || !digits(m) || !digits(s)) {
            return null;
        }
        int[] t = {Integer.parseInt(h), Integer.parseInt(m), Integer.parseInt(s)};
        if (t[0] > 23 || t[1] > 59 || t[2] > 60) {
            return null;
        }
        return t;
    }

    // The index of the name that begins the token (a day's or month's
    // three letters, or its whole name), or -1.
    private static int prefixIndex(String[] names, String token) {
        if (token.length() < 3) {
            return -1;
        }
        for (int i = 0; i < names.length; i++) {
            if (token.startsWith(names[i])) {
                return i;
            }
        }
        return -1;
    }
}
