package jp.co.orvex.cldc.io.j2me;

/**
 * A push registration as the daemon keeps it: the MIDlet class, the sender
 * filter, and the name and vendor of the suite that registered it.
 */
final class PushConnectionInfo {
    String midlet;
    String filter;
    String suite;
    String vendor;

    /** The registration of the connection, or null when it has none. */
    static PushConnectionInfo of(String connection) {
        PushConnectionInfo info = new PushConnectionInfo();
        return info.nativeGetInfo(connection) == 0 ? info : null;
    }

    /** Whether the registration is the suite's. */
    boolean isOf(String name, String vendorName) {
        return name.equals(suite) && vendorName.equals(vendor);
    }

    private native int nativeGetInfo(String connection);
}
