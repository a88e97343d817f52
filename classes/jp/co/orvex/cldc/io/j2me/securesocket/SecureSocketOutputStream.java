package jp.co.orvex.cldc.io.j2me.securesocket;

import jp.co.orvex.cldc.io.j2me.socket.SocketOutputStream;
import jp.co.orvex.cldc.io.j2me.socket.StreamSocket;

/**
 * The output stream of an SSL socket: a socket's output stream, whose class
 * also carries the secure record's write native.
 */
public class SecureSocketOutputStream extends SocketOutputStream {
    SecureSocketOutputStream(StreamSocket socket) {
        super(socket);
    }

    static native int nativeWrite(int record, byte[] b, int off, int len);
}
