package javax.microedition.io;

import java.io.IOException;
import jp.co.orvex.cldc.io.j2me.PushRegistryStorage;

/**
 * Registrations of inbound connections and alarms that start a MIDlet of
 * the running suite when no MIDlet of it runs. Registrations outlast the
 * suite's run; only the suite that made one sees or removes it.
 */
public class PushRegistry {
    private PushRegistry() {
    }

    public static void registerConnection(String connection, String midlet, String filter)
            throws ClassNotFoundException, IOException {
        PushRegistryStorage.register(connection, midlet, filter);
    }

    public static boolean unregisterConnection(String connection) {
        return PushRegistryStorage.unregister(connection);
    }

    public static String[] listConnections(boolean available) {
        return PushRegistryStorage.list(available);
    }

    public static String getMIDlet(String connection) {
        return PushRegistryStorage.midletOf(connection);
    }

    public static String getFilter(String connection) {
        return PushRegistryStorage.filterOf(connection);
    }

    public static long registerAlarm(String midlet, long time)
            throws ClassNotFoundException, ConnectionNotFoundException {
        return PushRegistryStorage.alarm(midlet, time);
    }
}
