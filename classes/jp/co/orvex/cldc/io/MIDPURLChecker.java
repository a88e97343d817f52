package jp.co.orvex.cldc.io;

import com.vostel.io.URLChecker;
import javax.microedition.io.ConnectionNotFoundException;

/**
 * The names of the network schemes: http and https take
 * "//host[:port][/path][?query][#ref]", socket and ssl "//host:port";
 * ports lie in 1..65535. A server socket ("socket://:port") is not served.
 * An untrusted suite may not open a socket to port 80, 8080 or 443 (the
 * ports of the web, which it reaches through HttpConnection only).
 */
public class MIDPURLChecker extends URLChecker {
    private static final int[] WEB_PORTS = {80, 8080, 443};

    protected void checkURL(String name, int mode) throws ConnectionNotFoundException {
        int colon = name.indexOf(':');
        String scheme = name.substring(0, colon).toLowerCase();
        String target = name.substring(colon + 1);
        if (scheme.equals("http") || scheme.equals("https")) {
            checkHttp(target);
        } else if (scheme.equals("socket") || scheme.equals("ssl")) {
            int port = checkSocket(target, scheme.equals("socket"));
            if (!nativeIsTrusted()) {
                for (int i = 0; i < WEB_PORTS.length; i++) {
                    if (port == WEB_PORTS[i]) {
                        throw new SecurityException("port " + port + " is not open to untrusted suites");
                    }
                }
            }
        }
    }

    /** The parts of a network name "//host[:port]rest": {host, port text or null, rest}. */
    public static String[] split(String target) {
        if (!target.startsWith("//")) {
            throw new IllegalArgumentException("no \"//\" in the name");
        }
        int end = target.length();
        for (int i = 2; i < target.length(); i++) {
            char c = target.charAt(i);
            if (c == '/' || c == '?' || c == '#') {
                end = i;
                break;
            }
        }
        String authority = target.substring(2, end);
        int colon = authority.lastIndexOf(':');
        String host = colon < 0 ? authority : authority.substring(0, colon);
        String port = colon < 0 ? null : authority.substring(colon + 1);
        return new String[] {host, port, target.substring(end)};
    }

    /** The number of a port text, 1..65535. */
    public static int port(String text) {
        if (text.length() == 0 || text.length() > 5) {
            throw new IllegalArgumentException("bad port " + text);
        }
        int value = 0;
        for (int i = 0; i < text.length(); i++) {
            char c = text.charAt(i);
            if (c < '0' || c > '9') {
                throw new IllegalArgumentException("bad port " + text);
            }
            value = value * 10 + (c - '0');
        }
        if (value < 1 || value > 65535) {
            throw new IllegalArgumentException("bad port " + text);
        }
        return value;
    }

    private static void checkHttp(String target) {
        String[] parts = split(target);
        checkHost(parts[0]);
        if (parts[1] != null) {
            port(parts[1]);
        }
    }

    private static int checkSocket(String target, boolean plain) throws ConnectionNotFoundException {
        String[] parts = split(target);
        if (parts[2].length() != 0) {
            throw new IllegalArgumentException("a socket name has no path");
        }
        if (parts[1] == null) {
            throw new IllegalArgumentException("no port in the name");
        }
        if (parts[0].length() == 0) {
            port(parts[1]);
            if (plain) {
                throw new ConnectionNotFoundException("server sockets are not supported");
            }
            throw new IllegalArgumentException("no host in the name");
        }
        checkHost(parts[0]);
        return port(parts[1]);
    }

    private static void checkHost(String host) {
        if (host.length() == 0) {
            throw new IllegalArgumentException("no host in the name");
        }
        for (int i = 0; i < host.length(); i++) {
            char c = host.charAt(i);
            if (c <= ' ' || c >= 127 || c == '@' || c == '[' || c == ']') {
                throw new IllegalArgumentException("bad host " + host);
            }
        }
    }

    private static native boolean nativeIsTrusted();
}
