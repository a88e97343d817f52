package jp.co.orvex.cldc.io.j2me.securesocket;

import java.io.IOException;
import jp.co.orvex.cldc.io.j2me.CertificateValues;
import jp.co.orvex.cldc.io.j2me.ValidityDate;

/** The server certificate of an SSL socket (by its record). */
public class ServerCertificate extends CertificateValues {
    ServerCertificate(int record) throws IOException {
        type = nativeGetType(record);
        version = Integer.toString(nativeGetVersion(record));
        subject = nativeGetSubject(record);
        issuer = nativeGetIssuer(record);
        sigAlgName = nativeGetSigAlgName(record);
        notBefore = ValidityDate.millisOf(nativeGetNotBefore(record));
        notAfter = ValidityDate.millisOf(nativeGetNotAfter(record));
        serialNumber = nativeGetSerialNumber(record);
    }

    private static native String nativeGetType(int record) throws IOException;

    private static native int nativeGetVersion(int record) throws IOException;

    private static native String nativeGetSubject(int record) throws IOException;

    private static native String nativeGetIssuer(int record) throws IOException;

    private static native String nativeGetSigAlgName(int record) throws IOException;

    private static native String nativeGetNotBefore(int record) throws IOException;

    private static native String nativeGetNotAfter(int record) throws IOException;

    private static native String nativeGetSerialNumber(int record) throws IOException;
}
