package tests.midlet;

import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

/**
 * Device B, after the centre was told to reject the next message: the
 * first send fails, the next one goes.
 */
public class SmsReject extends SmsMidlet {
    protected void run() throws Exception {
        MessageConnection c = open("sms://+15550001:5001");
        for (int i = 0; i < 2; i++) {
            TextMessage m = (TextMessage) c.newMessage(MessageConnection.TEXT_MESSAGE);
            m.setPayloadText("try " + i);
            send(c, "try" + i, m);
        }
        c.close();
    }
}
