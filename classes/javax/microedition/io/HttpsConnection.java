package javax.microedition.io;

import java.io.IOException;

/** An HTTP connection over a secure transport. */
public interface HttpsConnection extends HttpConnection {
    /** The security information of the connection, connecting first if needed. */
    SecurityInfo getSecurityInfo() throws IOException;

    /** The port of the URL, 443 when it names none. */
    int getPort();
}
