package tests.midlet;

import javax.wireless.messaging.MessageConnection;

/**
 * A receive blocked on sms://:5000 ends with InterruptedIOException when
 * the connection is closed; the port can then be opened again.
 */
public class SmsClose extends SmsMidlet {
    private boolean started;
    private String outcome;

    protected void run() throws Exception {
        final MessageConnection c = open(SERVER);
        Thread receiver = new Thread() {
            public void run() {
                synchronized (SmsClose.this) {
                    started = true;
                    SmsClose.this.notifyAll();
                }
                String result;
                try {
                    c.receive();
                    result = "returned";
                } catch (Exception e) {
                    result = e.getClass().getName();
                }
                synchronized (SmsClose.this) {
                    outcome = result;
                    SmsClose.this.notifyAll();
                }
            }
        };
        receiver.start();
        synchronized (this) {
            while (!started) {
                wait();
            }
        }
        // The receiver goes on to block in receive: let it get there.
        for (int i = 0; i < 20; i++) {
            Thread.yield();
        }
        c.close();
        synchronized (this) {
            while (outcome == null) {
                wait();
            }
        }
        System.out.println("receive during close " + outcome);
        open(SERVER).close();
        System.out.println("reopened");
    }
}
