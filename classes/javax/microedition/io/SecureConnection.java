package javax.microedition.io;

import java.io.IOException;

/** A socket connection over a secure transport ("ssl://host:port"). */
public interface SecureConnection extends SocketConnection {
    SecurityInfo getSecurityInfo() throws IOException;
}
