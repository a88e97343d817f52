package tests.midlet;

import javax.microedition.io.Connector;
import javax.microedition.io.PushRegistry;
import javax.wireless.messaging.MessageConnection;

/**
 * The MIDlet the daemon starts on device B: lists the connections with
 * input waiting and receives the message of each.
 */
public class PushWake extends PushMidlet {
    protected void run() throws Exception {
        String[] waiting = PushRegistry.listConnections(true);
        System.out.println("woken with " + join(waiting));
        for (int i = 0; i < waiting.length; i++) {
            MessageConnection c = (MessageConnection) Connector.open(waiting[i]);
            System.out.println("received " + SmsMidlet.describe(c.receive()));
            c.close();
        }
    }
}
