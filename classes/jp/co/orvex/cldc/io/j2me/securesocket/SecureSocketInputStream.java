package jp.co.orvex.cldc.io.j2me.securesocket;

import jp.co.orvex.cldc.io.j2me.socket.SocketInputStream;
import jp.co.orvex.cldc.io.j2me.socket.StreamSocket;

/**
 * The input stream of an SSL socket: a socket's input stream, whose class
 * also carries the secure record's read and available natives.
 */
public class SecureSocketInputStream extends SocketInputStream {
    SecureSocketInputStream(StreamSocket socket) {
        super(socket);
    }

    static native int nativeRead(int record, byte[] b, int off, int len);

    static native int nativeAvailable(int record);
}
