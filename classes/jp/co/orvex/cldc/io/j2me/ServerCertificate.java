package jp.co.orvex.cldc.io.j2me;

import java.io.IOException;

/** The server certificate of an https connection (by its cell). */
public class ServerCertificate extends CertificateValues {
    public ServerCertificate(int cell) {
        subject = nativeGetSubject(cell);
        issuer = nativeGetIssuer(cell);
        type = nativeGetType(cell);
        int v = nativeGetVersion(cell);
        version = v < 0 ? null : Integer.toString(v);
        sigAlgName = nativeGetSigAlgName(cell);
        notBefore = date(cell, true);
        notAfter = date(cell, false);
        try {
            serialNumber = nativeGetSerialNumber(cell);
        } catch (IOException e) {
            serialNumber = null;
        }
    }

    private static long date(int cell, boolean before) {
        ValidityDate d = new ValidityDate();
        int n = before ? nativeGetNotBefore(cell, d) : nativeGetNotAfter(cell, d);
        return n > 0 ? d.toMillis() : -1;
    }

    private static native String nativeGetSubject(int cell);

    private static native String nativeGetIssuer(int cell);

    private static native String nativeGetSigAlgName(int cell);

    private static native String nativeGetType(int cell);

    private static native int nativeGetVersion(int cell);

    private static native int nativeGetNotBefore(int cell, ValidityDate date);

    private static native int nativeGetNotAfter(int cell, ValidityDate date);

    private static native String nativeGetSerialNumber(int cell) throws IOException;
}
