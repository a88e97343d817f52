package com.vostel.io;

import com.vostel.security.PermissionFactory;
import com.vostel.security.SecurityManager;
import java.io.IOException;
import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;

/**
 * Connector's protocol dispatch: the scheme (the text before the first ':')
 * names the provider class in the platform's protocol registry; the URL
 * checker vets the name, the suite's permission for the scheme is checked
 * (schemes without a permission have none to check), then the provider
 * opens.
 */
public final class GenericConnection {
    private static final String PERMISSION = "javax.microedition.io.Connector.";

    private GenericConnection() {
    }

    public static Connection open(String name, int mode, boolean timeouts) throws IOException {
        int colon = name.indexOf(':');
        String scheme = name.substring(0, colon);
        String className = nativeGetProtocolName(scheme);
        if (className == null) {
            throw new ConnectionNotFoundException("The requested protocol does not exist " + name);
        }
        Object provider;
        try {
            provider = Class.forName(className).newInstance();
        } catch (Exception e) {
            throw new ConnectionNotFoundException("The requested protocol does not exist " + name);
        }
        if (!(provider instanceof ConnectionProvider)) {
            throw new ConnectionNotFoundException("The requested protocol does not exist " + name);
        }
        URLChecker.check(name, mode);
        String permission = PERMISSION + scheme.toLowerCase();
        if (PermissionFactory.indexOf(permission) >= 0) {
            SecurityManager.getInstance().checkPermission(permission, new String[] {name});
        }
        return ((ConnectionProvider) provider).open(name, mode, timeouts);
    }

    /** The provider class registered for the scheme (case ignored), or null. */
    static native String nativeGetProtocolName(String protocol);

    /** Registers a provider class: false when the registry refused it. */
    static native boolean nativeSetProtocolName(String protocol, String className);
}
