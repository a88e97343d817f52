package jp.co.orvex.cldc.io.j2me.socket;

import java.io.IOException;
import java.io.OutputStream;

/**
 * The output stream of a socket (plain, or secure as a subclass); its close
 * shuts the send side.
 */
public class SocketOutputStream extends OutputStream {
    private final StreamSocket socket;
    private boolean closed;

    protected SocketOutputStream(StreamSocket socket) {
        this.socket = socket;
    }

    public void write(int b) throws IOException {
        write(new byte[] {(byte) b}, 0, 1);
    }

    public void write(byte[] b, int off, int len) throws IOException {
        if (closed) {
            throw new IOException("stream closed");
        }
        socket.send(b, off, len);
    }

    public void close() throws IOException {
        if (!closed) {
            closed = true;
            socket.shutdown(2);
        }
    }
}
