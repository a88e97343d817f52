package tests;

import java.io.InputStream;
import javax.microedition.io.Connector;

/**
 * Reads a loopback server's stream to its end in 4 KiB reads and prints
 * the bytes and the milliseconds it took (the net_bench target's program).
 *
 *   tests.NetBench URL   (http://... or socket://...)
 */
public final class NetBench {
    private NetBench() {
    }

    public static void main(String[] args) throws Exception {
        long start = System.currentTimeMillis();
        InputStream in = Connector.openInputStream(args[0]);
        byte[] b = new byte[4096];
        long count = 0;
        for (int n = in.read(b, 0, b.length); n >= 0; n = in.read(b, 0, b.length)) {
            count += n;
        }
        in.close();
        System.out.println(count + " bytes " + (System.currentTimeMillis() - start) + " ms");
    }
}
