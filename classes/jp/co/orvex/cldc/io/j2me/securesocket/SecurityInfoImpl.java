package jp.co.orvex.cldc.io.j2me.securesocket;

import java.io.IOException;
import jp.co.orvex.cldc.io.j2me.SecurityValues;

/** The security information of an SSL socket (by its record). */
public class SecurityInfoImpl extends SecurityValues {
    // Version and name by protocol number (0 SSL 3.0, 1 TLS 1.0, 2 WTLS,
    // 3 TLS 1.1, 4 TLS 1.2, 5 TLS 1.3).
    private static final String[] VERSIONS = {"3.0", "3.1", "1", "3.2", "3.3", "3.4"};
    private static final String[] NAMES = {"SSL", "TLS", "WTLS", "TLS", "TLS", "TLS"};

    SecurityInfoImpl(int record) throws IOException {
        int protocol = nativeGetProtocol(record);
        protocolVersion = VERSIONS[protocol];
        protocolName = NAMES[protocol];
        cipherSuite = nativeGetCipherSuite(record);
        certificate = new ServerCertificate(record);
    }

    private static native int nativeGetProtocol(int record) throws IOException;

    private static native String nativeGetCipherSuite(int record) throws IOException;
}
