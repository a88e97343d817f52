package tests.net;

import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.SecureConnection;
import javax.microedition.io.SecurityInfo;
import javax.microedition.pki.Certificate;
import javax.microedition.pki.CertificateException;

/**
 * SSL sockets: an echo over TLS 1.2 and 1.3 with their security
 * information, the certificates the client refuses, and an end without
 * close_notify.
 */
public class SecureEcho extends NetMidlet {
    protected void cases() throws Exception {
        echo("TLS 1.2", prop("Net-Tls12"));
        echo("TLS 1.3", prop("Net-Tls13"));
        String[] bad = {"Net-Expired", "Net-Notyet", "Net-Unknown", "Net-Testissuer", "Net-Wronghost"};
        for (int i = 0; i < bad.length; i++) {
            try {
                Connector.open("ssl://127.0.0.1:" + prop(bad[i])).close();
                line(bad[i] + " opened");
            } catch (CertificateException e) {
                Certificate c = e.getCertificate();
                line(bad[i] + " reason " + e.getReason() + " subject " + (c == null ? null : c.getSubject()));
            } catch (Exception e) {
                line(bad[i] + " " + name(e));
            }
        }
        SecureConnection s = (SecureConnection) Connector.open("ssl://127.0.0.1:" + prop("Net-Noclose"));
        InputStream in = s.openInputStream();
        try {
            line("no close_notify " + text(in));
        } catch (Exception e) {
            line("no close_notify " + name(e));
        }
        in.close();
        s.close();
    }

    private void echo(String label, String port) throws Exception {
        SecureConnection s = (SecureConnection) Connector.open("ssl://127.0.0.1:" + port);
        OutputStream out = s.openOutputStream();
        InputStream in = s.openInputStream();
        out.write("hello over tls".getBytes());
        byte[] b = new byte[14];
        int got = 0;
        while (got < b.length) {
            int n = in.read(b, got, b.length - got);
            if (n < 0) {
                break;
            }
            got += n;
        }
        line(label + " echo " + new String(b, 0, got));
        info(label, s.getSecurityInfo());
        line(label + " address " + s.getAddress() + " port " + s.getPort());
        out.close();
        in.close();
        s.close();
    }

    static void info(String label, SecurityInfo info) {
        line(label + " protocol " + info.getProtocolName() + " " + info.getProtocolVersion() + " suite "
             + info.getCipherSuite());
        Certificate c = info.getServerCertificate();
        line(label + " certificate " + c.getType() + " version " + c.getVersion() + " " + c.getSigAlgName());
        line(label + " subject " + c.getSubject());
        line(label + " issuer " + c.getIssuer());
        line(label + " serial " + c.getSerialNumber() + " valid " + c.getNotBefore() + " to " + c.getNotAfter());
    }
}
