package tests.midlet;

import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.MessageConnection;

/** Device B: sends A the binary messages "0" to "99", one after the other. */
public class SmsBurst extends SmsMidlet {
    protected void run() throws Exception {
        MessageConnection c = open(TO_A);
        int sent = 0;
        for (int i = 0; i < 100; i++) {
            BinaryMessage m = (BinaryMessage) c.newMessage(MessageConnection.BINARY_MESSAGE);
            m.setPayloadData(String.valueOf(i).getBytes());
            c.send(m);
            sent++;
        }
        c.close();
        System.out.println("sent " + sent);
    }
}
