package com.vostel.io;

import java.io.IOException;
import javax.microedition.io.Connection;

/** A class that opens the connections of one scheme for Connector. */
public interface ConnectionProvider {
    /**
     * Opens the connection of the whole name ("scheme:target"), which the
     * URL checker has vetted.
     */
    Connection open(String name, int mode, boolean timeouts) throws IOException;
}
