package jp.co.orvex.cldc.io.j2me.socket;

import com.vostel.io.ConnectionProvider;
import java.io.IOException;
import javax.microedition.io.Connection;
import jp.co.orvex.cldc.io.MIDPURLChecker;

/** The provider of "socket://host:port" (the checker has vetted the name). */
public class SocketConnectionFactory implements ConnectionProvider {
    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        String[] parts = MIDPURLChecker.split(name.substring(name.indexOf(':') + 1));
        return SocketConnectionImpl.open(parts[0], MIDPURLChecker.port(parts[1]));
    }
}
