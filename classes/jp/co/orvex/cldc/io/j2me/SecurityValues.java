package jp.co.orvex.cldc.io.j2me;

import javax.microedition.io.SecurityInfo;
import javax.microedition.pki.Certificate;

/** Security information read whole while its connection was open. */
public abstract class SecurityValues implements SecurityInfo {
    protected String protocolVersion;
    protected String protocolName;
    protected String cipherSuite;
    protected Certificate certificate;

    public Certificate getServerCertificate() {
        return certificate;
    }

    public String getProtocolVersion() {
        return protocolVersion;
    }

    public String getProtocolName() {
        return protocolName;
    }

    public String getCipherSuite() {
        return cipherSuite;
    }
}
