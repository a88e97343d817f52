package com.vostel.tck.socket2http;

import com.vostel.io.ConnectionProvider;
import java.io.IOException;
import javax.microedition.io.Connection;

/**
 * The compatibility test's socket-over-HTTP scheme: its agent ends here,
 * so opening it ends the VM with status 0.
 */
public class Protocol implements ConnectionProvider {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        nativeExit();
        return null;
    }

    private static native void nativeExit();
}
