package tests;

import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import javax.microedition.io.SocketConnection;

/**
 * Transfers while the program allocates: 1 MiB echoed over a socket in
 * 8 KiB steps and 1 MiB read over HTTP in 4 KiB reads, with garbage made
 * between the steps, so that collections run while the platform holds the
 * connections' transfer buffers.
 *
 *   tests.NetPins ECHO_PORT HTTP_PORT   (the servers of tests/net/netserver.py)
 */
public final class NetPins {
    private NetPins() {
    }

    private static final int TOTAL = 1 << 20;
    private static final Object[] ring = new Object[64];
    private static int next;

    private static void garbage(int step) {
        ring[next] = new byte[200 + step % 300];
        next = (next + 1) % ring.length;
    }

    private static byte pattern(int i) {
        return (byte) (i * 7 % 251);
    }

    public static void main(String[] args) throws Exception {
        SocketConnection s = (SocketConnection) Connector.open("socket://127.0.0.1:" + args[0]);
        OutputStream out = s.openOutputStream();
        InputStream in = s.openInputStream();
        byte[] piece = new byte[8192];
        byte[] back = new byte[8192];
        boolean intact = true;
        int total = 0;
        for (int k = 0; total < TOTAL; k++) {
            for (int i = 0; i < piece.length; i++) {
                piece[i] = pattern(total + i);
            }
            out.write(piece, 0, piece.length);
            garbage(k);
            int got = 0;
            while (got < back.length) {
                int n = in.read(back, got, back.length - got);
                if (n < 0) {
                    break;
                }
                got += n;
                garbage(n);
            }
            for (int i = 0; i < got; i++) {
                intact &= back[i] == piece[i];
            }
            total += got;
            if (got < back.length) {
                break;
            }
        }
        out.close();
        in.close();
        s.close();
        System.out.println("socket " + total + " bytes intact " + intact);

        HttpConnection c = (HttpConnection) Connector.open("http://127.0.0.1:" + args[1] + "/mib");
        InputStream body = c.openInputStream();
        byte[] b = new byte[4096];
        long count = 0;
        long sum = 0;
        for (int k = 0;; k++) {
            int n = body.read(b, 0, b.length);
            if (n < 0) {
                break;
            }
            for (int i = 0; i < n; i++) {
                sum = (sum * 31 + (b[i] & 0xFF)) % 1000000007L;
            }
            count += n;
            garbage(k);
        }
        body.close();
        c.close();
        System.out.println("http " + count + " bytes sum " + sum);
    }
}
