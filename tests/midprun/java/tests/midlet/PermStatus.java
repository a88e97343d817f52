package tests.midlet;

/** MIDlet.checkPermission of a network, a file, a messaging and an unknown name. */
public class PermStatus extends PermMidlet {
    protected void run() {
        String[] names = {HTTP, "javax.microedition.io.Connector.file.read", "javax.wireless.messaging.sms.send",
            "x.y"};
        for (int i = 0; i < names.length; i++) {
            System.out.println("status " + names[i] + " " + checkPermission(names[i]));
        }
    }
}
