package jp.co.orvex.cldc.wireless.messaging;

/**
 * An SMS URL: "sms://" (any letter case), then the phone (an optional "+"
 * and digits only), then optionally ":" and the port (digits, below 65536);
 * the last ':' separates phone and port. A server URL has no phone and a
 * port; a client URL has a phone and maybe a port. The push registry
 * parses its URLs here too.
 */
public final class SmsUrl {
    private static final String SCHEME = "sms://";
    private static final int[] RESERVED = {2805, 2923, 2948, 2949, 5502, 5503, 5508, 5511, 5512, 9200, 9201,
        9202, 9203, 9207, 49996, 49999};

    /** The phone, "" for a server URL. */
    final String phone;
    /** The port, -1 when there is none. */
    public final int port;

    private SmsUrl(String phone, int port) {
        this.phone = phone;
        this.port = port;
    }

    public boolean isServer() {
        return phone.length() == 0;
    }

    /** The URL's parts, or null when it is not an SMS URL. */
    public static SmsUrl parse(String url) {
        if (url == null || url.length() < SCHEME.length()
                || !url.substring(0, SCHEME.length()).toLowerCase().equals(SCHEME)) {
            return null;
        }
        String rest = url.substring(SCHEME.length());
        int colon = rest.lastIndexOf(':');
        String phone = colon < 0 ? rest : rest.substring(0, colon);
        int i = phone.startsWith("+") ? 1 : 0;
        if (phone.length() > 0 && i == phone.length()) {
            return null;
        }
        for (; i < phone.length(); i++) {
            if (!isDigit(phone.charAt(i))) {
                return null;
            }
        }
        int port = -1;
        if (colon >= 0) {
            String digits = rest.substring(colon + 1);
            if (digits.length() == 0) {
                return null;
            }
            port = 0;
            for (int k = 0; k < digits.length(); k++) {
                if (!isDigit(digits.charAt(k))) {
                    return null;
                }
                port = port * 10 + (digits.charAt(k) - '0');
                if (port > 65535) {
                    return null;
                }
            }
        }
        if (phone.length() == 0 && port < 0) {
            return null;
        }
        return new SmsUrl(phone, port);
    }

    /** Whether messages may never be sent to the port. */
    static boolean isReserved(int port) {
        for (int i = 0; i < RESERVED.length; i++) {
            if (RESERVED[i] == port) {
                return true;
            }
        }
        return false;
    }

    private static boolean isDigit(char c) {
        return c >= '0' && c <= '9';
    }
}
