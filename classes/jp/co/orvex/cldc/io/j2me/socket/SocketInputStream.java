package jp.co.orvex.cldc.io.j2me.socket;

import java.io.IOException;
import java.io.InputStream;

/**
 * The input stream of a socket (plain, or secure as a subclass); its close
 * shuts the receive side.
 */
public class SocketInputStream extends InputStream {
    private final StreamSocket socket;
    private boolean closed;

    protected SocketInputStream(StreamSocket socket) {
        this.socket = socket;
    }

    public int read() throws IOException {
        byte[] one = new byte[1];
        int n = read(one, 0, 1);
        return n < 0 ? -1 : one[0] & 0xFF;
    }

    public int read(byte[] b, int off, int len) throws IOException {
        if (closed) {
            throw new IOException("stream closed");
        }
        return socket.receive(b, off, len);
    }

    public int available() throws IOException {
        if (closed) {
            throw new IOException("stream closed");
        }
        return socket.availableCount();
    }

    public void close() throws IOException {
        if (!closed) {
            closed = true;
            socket.shutdown(1);
        }
    }
}
