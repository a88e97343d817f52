package tests.net;

import java.io.InputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.SocketConnection;
import javax.microedition.midlet.MIDlet;

/**
 * A socket read and an HTTP read wait on silent servers while the VM is
 * paused, suspended and resumed: the suspend closes both connections, so
 * each read ends with an exception after the resume. The pause waits until
 * both reads wait; the destroy waits until both ended and prints how.
 */
public class Lifecycle extends MIDlet {
    private Thread socketReader;
    private Thread httpReader;
    private int waiting;
    private String socketResult;
    private String httpResult;

    protected synchronized void startApp() {
        if (socketReader != null) {
            return;
        }
        final String silent = "socket://127.0.0.1:" + getAppProperty("Net-Silent");
        final String http = getAppProperty("Net-Http") + "/silent";
        socketReader = new Thread() {
            public void run() {
                try {
                    SocketConnection s = (SocketConnection) Connector.open(silent);
                    InputStream in = s.openInputStream();
                    reading();
                    socketResult = "socket read " + in.read();
                } catch (Exception e) {
                    socketResult = "socket read " + NetMidlet.name(e);
                }
            }
        };
        httpReader = new Thread() {
            public void run() {
                try {
                    HttpConnection c = (HttpConnection) Connector.open(http);
                    reading();
                    httpResult = "http read " + c.getResponseCode();
                } catch (Exception e) {
                    httpResult = "http read " + NetMidlet.name(e);
                }
            }
        };
        socketReader.start();
        httpReader.start();
    }

    private synchronized void reading() {
        waiting++;
        notifyAll();
    }

    protected void pauseApp() {
        synchronized (this) {
            while (waiting < 2) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    // waits on
                }
            }
        }
        // Lets both readers reach their wait for the event.
        try {
            Thread.sleep(100);
        } catch (InterruptedException e) {
            // goes on
        }
    }

    protected void destroyApp(boolean unconditional) {
        try {
            socketReader.join();
            httpReader.join();
        } catch (InterruptedException e) {
            // ends anyway
        }
        System.out.println(socketResult);
        System.out.println(httpResult);
    }
}
