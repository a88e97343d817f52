package tests.midlet;

import java.io.IOException;
import javax.microedition.io.Connector;
import javax.microedition.midlet.MIDlet;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

/**
 * The SMS checks between two devices: each MIDlet runs its part in
 * startApp, printing one line per step, then destroys itself.
 */
public abstract class SmsMidlet extends MIDlet {
    static final String SERVER = "sms://:5000";
    static final String TO_A = "sms://+15550001:5000";

    protected void startApp() {
        try {
            run();
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    protected abstract void run() throws Exception;

    static MessageConnection open(String url) throws IOException {
        return (MessageConnection) Connector.open(url);
    }

    /** "text FROM time LENGTH TEXT" or "binary FROM time LENGTH SUM". */
    static String describe(Message m) {
        String head = m.getAddress() + " " + (m.getTimestamp() != null ? "time" : "no-time");
        if (m instanceof TextMessage) {
            String t = ((TextMessage) m).getPayloadText();
            return "text " + head + " " + t.length() + " " + escape(t.length() > 20 ? t.substring(0, 20) : t);
        }
        byte[] b = ((BinaryMessage) m).getPayloadData();
        int sum = 0;
        for (int i = 0; i < b.length; i++) {
            sum += b[i] & 0xFF;
        }
        String text = b.length <= 8 && b.length > 0 ? " " + escape(new String(b)) : "";
        return "binary " + head + " " + b.length + " sum " + sum + text;
    }

    static String escape(String s) {
        StringBuffer out = new StringBuffer();
        for (int i = 0; i < s.length(); i++) {
            char c = s.charAt(i);
            if (c >= 0x20 && c < 0x7F) {
                out.append(c);
            } else {
                String hex = Integer.toHexString(c);
                out.append("\\u");
                for (int k = hex.length(); k < 4; k++) {
                    out.append('0');
                }
                out.append(hex);
            }
        }
        return out.toString();
    }

    /** Sends, printing "send NAME segments N ok" or the exception's class. */
    static void send(MessageConnection c, String name, Message m) {
        StringBuffer line = new StringBuffer("send " + name + " segments " + c.numberOfSegments(m));
        try {
            c.send(m);
            line.append(" ok");
        } catch (Exception e) {
            line.append(" " + e.getClass().getName());
        }
        System.out.println(line.toString());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
