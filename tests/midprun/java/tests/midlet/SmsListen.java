package tests.midlet;

import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.MessageListener;

/**
 * Device A: a listener on sms://:5000 takes 100 messages, one per call,
 * and checks that their numbers come in order.
 */
public class SmsListen extends SmsMidlet implements MessageListener {
    private static final int COUNT = 100;
    private int calls;
    private int inOrder;
    private String wrong;

    protected void run() throws Exception {
        MessageConnection c = open(SERVER);
        c.setMessageListener(this);
        System.out.println("ready");
        synchronized (this) {
            while (calls < COUNT) {
                wait();
            }
        }
        c.close();
        System.out.println("calls " + calls + " in order " + inOrder + (wrong == null ? "" : " first wrong " + wrong));
    }

    public void notifyIncomingMessage(MessageConnection conn) {
        String got;
        try {
            got = new String(((BinaryMessage) conn.receive()).getPayloadData());
        } catch (Exception e) {
            got = e.toString();
        }
        synchronized (this) {
            if (got.equals(String.valueOf(calls))) {
                inOrder++;
            } else if (wrong == null) {
                wrong = got;
            }
            calls++;
            notifyAll();
        }
    }
}
