package tests.midlet;

import java.io.IOException;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.TextMessage;

/**
 * Device B: sends A a text, a binary of 0..255, an empty binary and a
 * 300-character text; then a send to a reserved port, a message without
 * address, a message too large, and a receive on its client connection.
 */
public class SmsSend extends SmsMidlet {
    protected void run() throws Exception {
        MessageConnection c = open(TO_A);
        TextMessage hi = (TextMessage) c.newMessage(MessageConnection.TEXT_MESSAGE);
        hi.setPayloadText("hi \u03a9");
        send(c, "hi", hi);
        BinaryMessage all = (BinaryMessage) c.newMessage(MessageConnection.BINARY_MESSAGE);
        byte[] bytes = new byte[256];
        for (int i = 0; i < 256; i++) {
            bytes[i] = (byte) i;
        }
        all.setPayloadData(bytes);
        send(c, "0..255", all);
        BinaryMessage empty = (BinaryMessage) c.newMessage(MessageConnection.BINARY_MESSAGE);
        empty.setPayloadData(new byte[0]);
        send(c, "empty", empty);
        StringBuffer long300 = new StringBuffer();
        for (int i = 0; i < 300; i++) {
            long300.append((char) ('a' + i % 26));
        }
        TextMessage text300 = (TextMessage) c.newMessage(MessageConnection.TEXT_MESSAGE);
        text300.setPayloadText(long300.toString());
        send(c, "300", text300);
        send(c, "reserved", c.newMessage(MessageConnection.TEXT_MESSAGE, "sms://+15550001:2948"));
        send(c, "no-address", c.newMessage(MessageConnection.TEXT_MESSAGE, null));
        BinaryMessage big = (BinaryMessage) c.newMessage(MessageConnection.BINARY_MESSAGE);
        big.setPayloadData(new byte[60000]);
        send(c, "too-large", big);
        try {
            c.receive();
            System.out.println("client receive returned");
        } catch (IOException e) {
            System.out.println("client receive " + e.getClass().getName());
        }
        c.close();
    }
}
