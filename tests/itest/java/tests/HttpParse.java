package tests;

import java.io.IOException;
import java.util.Random;
import jp.co.orvex.cldc.io.j2me.http.HttpResponseParser;

/**
 * The HTTP response parser on seeded mutations of valid and hostile header
 * blocks: one line per block, its digest (status, fields in order, lookups
 * without regard to case, the dates of the values) or "IOException". Any
 * other exception escapes and ends the program.
 *
 *   tests.HttpParse SEED COUNT
 */
public final class HttpParse {
    private HttpParse() {
    }

    private static final String[] BLOCKS = {
        "HTTP/1.1 200 OK\r\nContent-Type: text/plain\r\nContent-Length: 13\r\n\r\n",
        "HTTP/1.0 404 Not Found\r\nX-A: 1\r\nx-a: 2\r\n\r\n",
        "HTTP/1.1 302 Found\r\nLocation: http://h/x\r\nDate: Sun, 06 Nov 1994 08:49:37 GMT\r\n\r\n",
        "HTTP/1.1 200 OK\nExpires: Sunday, 06-Nov-94 08:49:37 GMT\nLast-Modified: Sun Nov  6 08:49:37 1994\n\n",
        "HTTP/1.1 204\r\nX-Folded: a\r\n  b\r\n\tc\r\n\r\n",
        "HTTP/1.1 500 Internal Server Error\r\nX-Empty:\r\n: no key\r\n\r\n",
        "HTTP/2 200 OK\r\nDate: Mon, 31 Dec 2049 23:59:59 GMT\r\n\r\n",
        "ICY 200 OK\r\n\r\n",
        "HTTP/1.1 2x0 Bad\r\n\r\n",
        "HTTP/1.1 200 OK\r\nno colon here\r\n\r\n",
        "\r\n\r\n",
        "HTTP/1.1 200 OK\r\nDate: 99 Feb 2000 25:61:61 GMT\r\nX: \u00ff\u00e9\r\n\r\n",
    };

    private static final String[] KEYS = {"content-type", "X-A", "DATE", "expires", "last-modified", "x-folded",
                                          "Location", ""};

    public static void main(String[] args) {
        long seed = Long.parseLong(args[0]);
        int count = Integer.parseInt(args[1]);
        Random random = new Random(seed);
        for (int i = 0; i < count; i++) {
            byte[] block = mutate(bytes(BLOCKS[random.nextInt(BLOCKS.length)]), random);
            int length = block.length - random.nextInt(3);
            if (length < 0) {
                length = 0;
            }
            System.out.println(i + " " + digest(block, length));
        }
    }

    private static byte[] bytes(String s) {
        byte[] b = new byte[s.length()];
        for (int i = 0; i < b.length; i++) {
            b[i] = (byte) s.charAt(i);
        }
        return b;
    }

    private static final byte[] NOISE = bytes("\r\n: \t0123456789-,HTTP/GMTSunNov\u0000\u00ff");

    // Up to four edits: a byte replaced, inserted or deleted, a range
    // doubled or cut off.
    private static byte[] mutate(byte[] b, Random random) {
        int edits = random.nextInt(5);
        for (int e = 0; e < edits && b.length > 0; e++) {
            int at = random.nextInt(b.length);
            switch (random.nextInt(5)) {
            case 0:
                b[at] = NOISE[random.nextInt(NOISE.length)];
                break;
            case 1: {
                byte[] c = new byte[b.length + 1];
                System.arraycopy(b, 0, c, 0, at);
                c[at] = NOISE[random.nextInt(NOISE.length)];
                System.arraycopy(b, at, c, at + 1, b.length - at);
                b = c;
                break;
            }
            case 2: {
                byte[] c = new byte[b.length - 1];
                System.arraycopy(b, 0, c, 0, at);
                System.arraycopy(b, at + 1, c, at, b.length - at - 1);
                b = c;
                break;
            }
            case 3: {
                int len = random.nextInt(b.length - at) + 1;
                byte[] c = new byte[b.length + len];
                System.arraycopy(b, 0, c, 0, at + len);
                System.arraycopy(b, at, c, at + len, b.length - at);
                b = c;
                break;
            }
            default: {
                byte[] c = new byte[at];
                System.arraycopy(b, 0, c, 0, at);
                b = c;
                break;
            }
            }
        }
        return b;
    }

    private static String digest(byte[] block, int length) {
        HttpResponseParser p;
        try {
            p = HttpResponseParser.parse(block, length);
        } catch (IOException e) {
            return "IOException";
        }
        StringBuffer s = new StringBuffer();
        s.append(p.getCode()).append(' ').append(p.count());
        int hash = text(p.getVersion()).hashCode() * 31 + text(p.getMessage()).hashCode();
        for (int i = 0; i <= p.count(); i++) {
            hash = hash * 31 + text(p.keyAt(i)).hashCode();
            hash = hash * 31 + text(p.valueAt(i)).hashCode();
            hash = hash * 31 + (int) HttpResponseParser.parseDate(p.valueAt(i));
        }
        for (int k = 0; k < KEYS.length; k++) {
            hash = hash * 31 + text(p.get(KEYS[k])).hashCode();
        }
        return s.append(" #").append(Integer.toHexString(hash)).toString();
    }

    private static String text(String s) {
        return s == null ? "(null)" : s;
    }
}
