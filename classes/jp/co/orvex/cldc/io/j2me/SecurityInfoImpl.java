package jp.co.orvex.cldc.io.j2me;

/** The security information of an https connection (by its cell). */
public class SecurityInfoImpl extends SecurityValues {
    public SecurityInfoImpl(int cell) {
        protocolVersion = nativeGetProtocolVersion(cell);
        protocolName = nativeGetProtocolName(cell);
        cipherSuite = nativeGetCipherSuite(cell);
        certificate = new ServerCertificate(cell);
    }

    private static native String nativeGetProtocolVersion(int cell);

    private static native String nativeGetProtocolName(int cell);

    private static native String nativeGetCipherSuite(int cell);
}
