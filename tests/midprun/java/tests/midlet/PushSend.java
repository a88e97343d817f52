package tests.midlet;

import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

/** Device A: sends B's push port 6000 the text "wake". */
public class PushSend extends SmsMidlet {
    protected void run() throws Exception {
        MessageConnection c = open("sms://+15550002:6000");
        TextMessage wake = (TextMessage) c.newMessage(MessageConnection.TEXT_MESSAGE);
        wake.setPayloadText("wake");
        send(c, "wake", wake);
        c.close();
    }
}
