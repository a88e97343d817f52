package javax.microedition.io;

import javax.microedition.pki.Certificate;

/** What a secure connection negotiated, and the server's certificate. */
public interface SecurityInfo {
    Certificate getServerCertificate();

    String getProtocolVersion();

    String getProtocolName();

    String getCipherSuite();
}
