package com.vostel.io.j2me.resource;

import com.sun.cldc.io.ResourceInputStream;
import com.vostel.io.ConnectionProvider;
import java.io.DataInputStream;
import java.io.IOException;
import java.io.InputStream;
import javax.microedition.io.Connection;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.InputConnection;

/** "resource:/name": an entry of the running suite's archive, read only. */
public class Protocol implements InputConnection, ConnectionProvider {
    private String path;
    private boolean opened;
    private boolean closed;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        if (mode != 1) {
            throw new IllegalArgumentException("resource connections are read only");
        }
        Protocol p = new Protocol();
        p.path = name.substring(name.indexOf(':') + 1);
        if (p.path.startsWith("/")) {
            p.path = p.path.substring(1);
        }
        if (p.path.length() == 0) {
            throw new IllegalArgumentException("no resource name");
        }
        return p;
    }

    public InputStream openInputStream() throws IOException {
        if (closed) {
            throw new IOException("connection closed");
        }
        if (opened) {
            throw new IOException("already open");
        }
        InputStream in = new ResourceInputStream(path);
        opened = true;
        return in;
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public void close() {
        closed = true;
    }
}
