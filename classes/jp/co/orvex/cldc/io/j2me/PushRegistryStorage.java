package jp.co.orvex.cldc.io.j2me;

import com.vostel.security.SecurityManager;
import java.io.IOException;
import javax.microedition.io.ConnectionNotFoundException;
import jp.co.orvex.cldc.wireless.messaging.SmsUrl;

/**
 * The push registry of javax.microedition.io.PushRegistry: registrations
 * and alarms of the running suite, kept by the daemon through the push
 * natives. Only SMS server URLs ("sms://:port") can be registered; the
 * registering MIDlet must be one of the suite's "MIDlet-n". A registration
 * belongs to the suite named by its name and vendor: another suite's is
 * neither shown nor removed here.
 *
 * The natives' push list is one for the VM: a listing and the taking of
 * its entries hold the class's lock.
 */
public final class PushRegistryStorage {
    private static final String PUSH = "javax.microedition.io.PushRegistry";
    private static final String SMS_RECEIVE = "javax.wireless.messaging.sms.receive";
    private static final String SMS = "sms";

    // Listing flags, as the port reads them.
    private static final int THIS_SUITE = 1;
    private static final int AVAILABLE = 2;

    // The port's answers that have an exception of their own.
    private static final int OK = 0;
    private static final int NOT_SMS = -3;
    private static final int IN_USE = -4;

    private PushRegistryStorage() {
    }

    public static void register(String connection, String midlet, String filter)
            throws ClassNotFoundException, IOException {
        if (connection == null || filter == null) {
            throw new IllegalArgumentException("No connection or filter");
        }
        int scheme = connection.indexOf("://");
        if (scheme <= 0) {
            throw new IllegalArgumentException("Invalid connection: " + connection);
        }
        if (!connection.substring(0, scheme).toLowerCase().equals(SMS)) {
            throw new ConnectionNotFoundException("No push for " + connection);
        }
        SmsUrl url = SmsUrl.parse(connection);
        if (url == null || !url.isServer()) {
            throw new IllegalArgumentException("Not a server connection: " + connection);
        }
        if (!isSenderFilter(filter)) {
            throw new IllegalArgumentException("Invalid filter: " + filter);
        }
        checkMidlet(midlet);
        SecurityManager.getInstance().checkPermission(PUSH, null);
        SecurityManager.getInstance().checkPermission(SMS_RECEIVE, new String[] {connection});
        int answer = registerConnection(connection, midlet, filter, suiteName(), suiteVendor());
        if (answer == NOT_SMS) {
            throw new ConnectionNotFoundException("No push for " + connection);
        }
        if (answer == IN_USE) {
            throw new IOException("Connection already registered or in use: " + connection);
        }
        if (answer != OK) {
            throw new IOException("Connection not registered: " + connection);
        }
    }

    public static boolean unregister(String connection) {
        if (connection == null) {
            return false;
        }
        PushConnectionInfo info = PushConnectionInfo.of(connection);
        if (info == null) {
            return false;
        }
        if (!info.isOf(suiteName(), suiteVendor())) {
            throw new SecurityException("Registered by another suite: " + connection);
        }
        return unregisterConnection(connection) == OK;
    }

    public static String[] list(boolean available) {
        synchronized (PushRegistryStorage.class) {
            int count = listConnections(suiteName(), suiteVendor(), THIS_SUITE | (available ? AVAILABLE : 0));
            String[] out = new String[count > 0 ? count : 0];
            for (int i = 0; i < out.length; i++) {
                out[i] = nextConnection();
            }
            clearConnections();
            return out;
        }
    }

    public static String midletOf(String connection) {
        PushConnectionInfo info = ownInfo(connection);
        return info == null ? null : info.midlet;
    }

    public static String filterOf(String connection) {
        PushConnectionInfo info = ownInfo(connection);
        return info == null ? null : info.filter;
    }

    public static long alarm(String midlet, long time)
            throws ClassNotFoundException, ConnectionNotFoundException {
        checkMidlet(midlet);
        SecurityManager.getInstance().checkPermission(PUSH, null);
        PushNativeError error = new PushNativeError();
        long previous = registerAlarm(error, time, midlet, suiteName(), suiteVendor());
        if (error.error != OK) {
            throw new ConnectionNotFoundException("Alarm not registered");
        }
        return previous;
    }

    /** The connection's registration when it is this suite's, else null. */
    private static PushConnectionInfo ownInfo(String connection) {
        if (connection == null) {
            return null;
        }
        PushConnectionInfo info = PushConnectionInfo.of(connection);
        return info != null && info.isOf(suiteName(), suiteVendor()) ? info : null;
    }

    /** Throws ClassNotFoundException unless a "MIDlet-n" names the class. */
    private static void checkMidlet(String midlet) throws ClassNotFoundException {
        if (midlet != null) {
            for (int n = 1;; n++) {
                String entry = getAppProperty("MIDlet-" + n);
                if (entry == null) {
                    break;
                }
                int last = entry.lastIndexOf(',');
                if (last >= 0 && entry.substring(last + 1).trim().equals(midlet)) {
                    return;
                }
            }
        }
        throw new ClassNotFoundException("Not a MIDlet of this suite: " + midlet);
    }

    /** A sender filter: digits, '*' and '?', after an optional '+'. */
    private static boolean isSenderFilter(String filter) {
        int i = filter.startsWith("+") ? 1 : 0;
        if (i == filter.length()) {
            return false;
        }
        for (; i < filter.length(); i++) {
            char c = filter.charAt(i);
            if ((c < '0' || c > '9') && c != '*' && c != '?') {
                return false;
            }
        }
        return true;
    }

    private static String suiteName() {
        String name = getAppProperty("MIDlet-Name");
        return name == null ? "" : name;
    }

    private static String suiteVendor() {
        String vendor = getAppProperty("MIDlet-Vendor");
        return vendor == null ? "" : vendor;
    }

    private static native int registerConnection(String connection, String midlet, String filter, String suite,
            String vendor);

    private static native int unregisterConnection(String connection);

    private static native int listConnections(String suite, String vendor, int flags);

    private static native String nextConnection();

    private static native void clearConnections();

    private static native long registerAlarm(PushNativeError error, long time, String midlet, String suite,
            String vendor);

    private static native String getAppProperty(String key);
}
