package tests.net;

import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.SocketConnection;

/** A socket to the echo server and the failures of the other servers. */
public class SocketEcho extends NetMidlet {
    protected void cases() throws Exception {
        final SocketConnection s = (SocketConnection) Connector.open("socket://127.0.0.1:" + prop("Net-Echo"));
        line("address " + s.getAddress() + " port " + s.getPort() + " local " + s.getLocalAddress() + " "
             + s.getLocalPort());
        option(s, SocketConnection.DELAY, 0);
        option(s, SocketConnection.LINGER, 5);
        option(s, SocketConnection.RCVBUF, 8192);
        try {
            s.setSocketOption(SocketConnection.LINGER, -1);
            line("LINGER -1 accepted");
        } catch (Exception e) {
            line("LINGER -1 " + name(e));
        }
        // The port's worker serves one request of a socket at a time, so the
        // echo goes in steps: a piece out, then its echo back.
        OutputStream out = s.openOutputStream();
        InputStream in = s.openInputStream();
        byte[] piece = new byte[5000];
        byte[] back = new byte[5000];
        boolean intact = true;
        int total = 0;
        for (int k = 0; k < 20; k++) {
            for (int i = 0; i < piece.length; i++) {
                piece[i] = pattern(k * piece.length + i);
            }
            out.write(piece, 0, piece.length);
            int got = 0;
            while (got < back.length) {
                int n = in.read(back, got, back.length - got);
                if (n < 0) {
                    break;
                }
                got += n;
            }
            total += got;
            for (int i = 0; i < got; i++) {
                intact &= back[i] == piece[i];
            }
        }
        line("echo " + total + " bytes intact " + intact);
        out.close();
        line("after the send side's shutdown " + in.read());
        in.close();
        s.close();

        SocketConnection bye = (SocketConnection) Connector.open("socket://127.0.0.1:" + prop("Net-Closer"));
        InputStream byeIn = bye.openInputStream();
        line("peer close " + text(byeIn).length() + " then " + byeIn.read());
        bye.close();

        SocketConnection reset = (SocketConnection) Connector.open("socket://127.0.0.1:" + prop("Net-Resetter"));
        try {
            reset.openOutputStream().write('x');
            InputStream r = reset.openInputStream();
            r.read();
            line("reset read " + r.read());
        } catch (Exception e) {
            line("peer reset " + name(e));
        }
        reset.close();

        open("refused", prop("Net-Refused"));
        open("full backlog", prop("Net-Backlog"));
        open("untrusted port 80", "80");

        final SocketConnection quiet = (SocketConnection) Connector.open("socket://127.0.0.1:" + prop("Net-Silent"));
        final InputStream quietIn = quiet.openInputStream();
        final String[] result = new String[1];
        Thread reader = new Thread() {
            public void run() {
                try {
                    result[0] = "read " + quietIn.read();
                } catch (Exception e) {
                    result[0] = name(e);
                }
            }
        };
        reader.start();
        Thread.sleep(50);
        quiet.close();
        reader.join();
        line("read ended by close " + result[0]);
    }

    private void option(SocketConnection s, byte option, int value) throws Exception {
        s.setSocketOption(option, value);
        line("option " + option + " set " + value + " reads " + s.getSocketOption(option));
    }

    private void open(String label, String port) {
        try {
            Connector.open("socket://127.0.0.1:" + port).close();
            line(label + " opened");
        } catch (Exception e) {
            line(label + " " + name(e));
        }
    }
}
