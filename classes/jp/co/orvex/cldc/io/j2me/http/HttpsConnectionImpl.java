package jp.co.orvex.cldc.io.j2me.http;

import java.io.IOException;
import javax.microedition.io.HttpsConnection;
import javax.microedition.io.SecurityInfo;
import jp.co.orvex.cldc.io.j2me.SecurityInfoImpl;

/** "https://...": an HTTP connection over a secure session (port 443 by default). */
public class HttpsConnectionImpl extends HttpConnectionImpl implements HttpsConnection {
    private SecurityInfo info;

    /** The provider's instance (no connection). */
    public HttpsConnectionImpl() {
    }

    protected HttpConnectionImpl newConnection() {
        return new HttpsConnectionImpl();
    }

    protected int defaultPort() {
        return 443;
    }

    public SecurityInfo getSecurityInfo() throws IOException {
        getResponseCode();
        synchronized (this) {
            if (info == null) {
                info = new SecurityInfoImpl(transferCell());
            }
            return info;
        }
    }
}
