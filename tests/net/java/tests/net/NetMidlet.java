package tests.net;

import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import javax.microedition.midlet.MIDlet;

/**
 * The frame of the network test MIDlets: the cases run on a thread of their
 * own, each line goes to standard output, and the MIDlet destroys itself
 * at the end. The servers' addresses come from the JAD.
 */
public abstract class NetMidlet extends MIDlet implements Runnable {
    private boolean started;

    protected void startApp() {
        if (!started) {
            started = true;
            new Thread(this).start();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            cases();
        } catch (Throwable t) {
            line("uncaught " + t);
        }
        notifyDestroyed();
    }

    protected abstract void cases() throws Exception;

    protected static void line(String text) {
        System.out.println(text);
    }

    /** The JAD's value of the key. */
    protected String prop(String key) {
        return getAppProperty(key);
    }

    /** The class name of an exception, without its package. */
    protected static String name(Throwable t) {
        String n = t.getClass().getName();
        return n.substring(n.lastIndexOf('.') + 1);
    }

    /** Reads to the end: "<count> bytes sum <sum>". */
    protected static String drain(InputStream in) throws IOException {
        byte[] b = new byte[3000];
        long count = 0;
        long sum = 0;
        for (;;) {
            int n = in.read(b, 0, b.length);
            if (n < 0) {
                break;
            }
            for (int i = 0; i < n; i++) {
                sum = (sum * 31 + (b[i] & 0xFF)) % 1000000007L;
            }
            count += n;
        }
        return count + " bytes sum " + sum;
    }

    /** The text of the stream to its end (ISO 8859-1). */
    protected static String text(InputStream in) throws IOException {
        StringBuffer s = new StringBuffer();
        for (int c = in.read(); c >= 0; c = in.read()) {
            s.append((char) c);
        }
        return s.toString();
    }

    /** The pattern byte i of the test bodies. */
    protected static byte pattern(int i) {
        return (byte) (i * 7 % 251);
    }

    protected static void writePattern(OutputStream out, int count) throws IOException {
        byte[] b = new byte[count];
        for (int i = 0; i < count; i++) {
            b[i] = pattern(i);
        }
        out.write(b, 0, count);
    }
}
