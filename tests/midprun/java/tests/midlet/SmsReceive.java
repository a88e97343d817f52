package tests.midlet;

import javax.wireless.messaging.MessageConnection;

/**
 * Device A: receives five messages on sms://:5000 (B's four, then one from
 * a phone outside the system) and prints each.
 */
public class SmsReceive extends SmsMidlet {
    protected void run() throws Exception {
        MessageConnection c = open(SERVER);
        System.out.println("ready");
        for (int i = 0; i < 5; i++) {
            System.out.println(describe(c.receive()));
        }
        c.close();
    }
}
