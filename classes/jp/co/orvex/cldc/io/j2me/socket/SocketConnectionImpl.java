package jp.co.orvex.cldc.io.j2me.socket;

import java.io.IOException;

/**
 * A plain TCP connection over the socket natives. The natives of a record
 * that is not open answer -1 without reaching the port.
 */
public class SocketConnectionImpl extends StreamSocket {
    private SocketConnectionImpl(int record) {
        super(record, nativeGetHandle(record), false);
    }

    /** Opens and connects a socket to the host and port. */
    public static SocketConnectionImpl open(String host, int port) throws IOException {
        int record = nativeOpen(host.getBytes(), port);
        if (record == -1) {
            throw new IOException("no socket to " + host + ":" + port);
        }
        SocketConnectionImpl c = new SocketConnectionImpl(record);
        c.connect();
        return c;
    }

    protected int startConnect() {
        return nativeConnect(record);
    }

    protected int startReceive(byte[] buffer, int length) {
        return nativeReceive(record, buffer, 0, length);
    }

    protected int startSend(byte[] buffer, int length) {
        return nativeSend(record, buffer, 0, length);
    }

    protected int startShutdown(int mode) {
        return nativeShutdown(record, mode);
    }

    protected int startClose() {
        return nativeClose(record);
    }

    protected void pin(byte[] buffer) {
        lockBuffer(buffer);
    }

    protected void unpin(byte[] buffer) {
        unlockBuffer(buffer);
    }

    protected boolean closedByFramework() {
        return nativeAvailable(record) == -1;
    }

    protected int setOption(int option, int value) {
        return nativeSetOption(record, option, value);
    }

    protected int getOption(int option) {
        return nativeGetOption(record, option);
    }

    protected int localAddress(byte[] buffer) {
        return nativeGetLocalAddress(record, buffer);
    }

    protected int address(byte[] buffer) {
        return nativeGetAddress(record, buffer);
    }

    protected int localPort() {
        return nativeGetLocalPort(record);
    }

    protected int remotePort() {
        return nativeGetPort(record);
    }

    protected int availableBytes() {
        return nativeAvailable(record);
    }

    private static native int nativeGetMaxConnections();

    private static native int nativeGetHandle(int record);

    private static native int nativeWrapHandle(int handle);

    private static native int nativeOpen(byte[] host, int port);

    private static native int nativeConnect(int record);

    private static native int nativeClose(int record);

    private static native int nativeCloseHandle(int handle);

    private static native int nativeAvailable(int record);

    private static native int nativeReceive(int record, byte[] b, int off, int len);

    private static native int nativeSend(int record, byte[] b, int off, int len);

    private static native int nativeShutdown(int record, int mode);

    private static native int nativeSetOption(int record, int option, int value);

    private static native int nativeGetOption(int record, int option);

    private static native int nativeGetLocalAddress(int record, byte[] address);

    private static native int nativeGetAddress(int record, byte[] address);

    private static native int nativeGetLocalPort(int record);

    private static native int nativeGetPort(int record);

    public static native void lockBuffer(byte[] buffer);

    public static native void unlockBuffer(byte[] buffer);
}
