package jp.co.orvex.cldc.io.j2me.securesocket;

import java.io.IOException;
import java.io.OutputStream;
import jp.co.orvex.cldc.io.j2me.socket.StreamSocket;

/** The output stream of an SSL socket; its close shuts the send side. */
public class SecureSocketOutputStream extends OutputStream {
    private final StreamSocket socket;
    private boolean closed;

    SecureSocketOutputStream(StreamSocket socket) {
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

    static native int nativeWrite(int record, byte[] b, int off, int len);
}
