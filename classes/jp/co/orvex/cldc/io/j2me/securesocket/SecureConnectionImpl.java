package jp.co.orvex.cldc.io.j2me.securesocket;

import com.vostel.io.ConnectionProvider;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.io.Connection;
import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.pki.CertificateException;
import jp.co.orvex.cldc.io.MIDPURLChecker;
import jp.co.orvex.cldc.io.j2me.socket.StreamSocket;

/**
 * "ssl://host:port": a socket over a secure session. A record that the
 * connection layer closed does not reach the port: its requests end with
 * the event value -30000. A connect refused for the server's certificate
 * (values 103 expired, 106 not yet valid, 107 wrong host, 108 unknown
 * issuer) throws CertificateException with that certificate.
 */
public class SecureConnectionImpl extends StreamSocket implements SecureConnection, ConnectionProvider {
    private static final int CERTIFICATE_ERRORS = 100;
    private static final int[] CERTIFICATE_VALUES = {103, 106, 107, 108};
    // The port's option ids by option constant (DELAY, LINGER, KEEPALIVE,
    // RCVBUF, SNDBUF).
    private static final int[] PORT_OPTIONS = {1, 3, 2, 4, 5};

    private SecurityInfo info;

    /** The provider's instance (no connection). */
    public SecureConnectionImpl() {
        super(0, -1, true);
    }

    private SecureConnectionImpl(int record) {
        super(record, nativeGetHandle(record), true);
    }

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        String[] parts = MIDPURLChecker.split(name.substring(name.indexOf(':') + 1));
        String host = parts[0];
        int port = MIDPURLChecker.port(parts[1]);
        int record = nativeOpen(host.getBytes(), port);
        if (record == 0) {
            throw new IOException("no secure socket to " + host + ":" + port);
        }
        SecureConnectionImpl c = new SecureConnectionImpl(record);
        c.connect();
        return c;
    }

    protected IOException connectFailure(int value) {
        for (int i = 0; i < CERTIFICATE_VALUES.length; i++) {
            if (value == CERTIFICATE_VALUES[i]) {
                ServerCertificate certificate;
                try {
                    certificate = new ServerCertificate(record);
                } catch (IOException e) {
                    certificate = null;
                }
                return new CertificateException("certificate refused", certificate,
                                                (byte) (value - CERTIFICATE_ERRORS));
            }
        }
        return super.connectFailure(value);
    }

    public synchronized SecurityInfo getSecurityInfo() throws IOException {
        if (info == null) {
            info = new SecurityInfoImpl(record);
        }
        return info;
    }

    protected InputStream newInputStream() {
        return new SecureSocketInputStream(this);
    }

    protected OutputStream newOutputStream() {
        return new SecureSocketOutputStream(this);
    }

    protected int startConnect() {
        return nativeConnect(record);
    }

    protected int startReceive(byte[] buffer, int length) {
        return SecureSocketInputStream.nativeRead(record, buffer, 0, length);
    }

    protected int startSend(byte[] buffer, int length) {
        return SecureSocketOutputStream.nativeWrite(record, buffer, 0, length);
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
        return SecureSocketInputStream.nativeAvailable(record) == FAILURE;
    }

    protected int setOption(int option, int value) {
        return nativeSetOption(record, PORT_OPTIONS[option], value);
    }

    protected int getOption(int option) {
        return nativeGetOption(record, PORT_OPTIONS[option]);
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
        return SecureSocketInputStream.nativeAvailable(record);
    }

    private static native int nativeGetMaxConnections();

    private static native int nativeGetHandle(int record);

    private static native int nativeOpen(byte[] host, int port);

    private static native int nativeConnect(int record);

    private static native int nativeShutdown(int record, int mode);

    private static native int nativeClose(int record);

    private static native int nativeSetOption(int record, int option, int value);

    private static native int nativeGetOption(int record, int option);

    private static native int nativeGetAddress(int record, byte[] address);

    private static native int nativeGetLocalAddress(int record, byte[] address);

    private static native int nativeGetPort(int record);

    private static native int nativeGetLocalPort(int record);

    public static native void lockBuffer(byte[] buffer);

    public static native void unlockBuffer(byte[] buffer);
}
