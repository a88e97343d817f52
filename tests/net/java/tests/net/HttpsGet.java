package tests.net;

import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpsConnection;
import javax.microedition.pki.CertificateException;

/** GET and POST over TLS with the security information, and refused certificates. */
public class HttpsGet extends NetMidlet {
    protected void cases() throws Exception {
        String base = "https://127.0.0.1:" + prop("Net-Https");
        HttpsConnection c = (HttpsConnection) Connector.open(base + "/small");
        SecureEcho.info("GET", c.getSecurityInfo());
        line("GET " + c.getResponseCode() + " " + text(c.openInputStream()).trim() + " port "
             + (c.getPort() == Integer.parseInt(prop("Net-Https"))));
        c.close();

        HttpsConnection p = (HttpsConnection) Connector.open(base + "/echo");
        p.setRequestMethod(HttpsConnection.POST);
        OutputStream out = p.openOutputStream();
        out.write("over tls".getBytes());
        out.close();
        line("POST " + p.getResponseCode() + " " + p.getSecurityInfo().getProtocolVersion());
        String echo = text(p.openInputStream());
        line("POST body " + echo.substring(echo.indexOf("body ")).trim());
        p.close();

        String[] bad = {"Net-Expired", "Net-Notyet", "Net-Unknown", "Net-Wronghost"};
        for (int i = 0; i < bad.length; i++) {
            HttpsConnection b = (HttpsConnection) Connector.open("https://127.0.0.1:" + prop(bad[i]) + "/small");
            try {
                line(bad[i] + " " + b.getResponseCode());
            } catch (CertificateException e) {
                line(bad[i] + " reason " + e.getReason());
            } catch (Exception e) {
                line(bad[i] + " " + name(e));
            }
            b.close();
        }
    }
}
