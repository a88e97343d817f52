package tests.midlet;

import com.vostel.security.SecurityManager;
import javax.microedition.midlet.MIDlet;

/**
 * The permission checks: each MIDlet runs its checks in startApp, printing
 * one line per check, then destroys itself.
 */
public abstract class PermMidlet extends MIDlet {
    static final String HTTP = "javax.microedition.io.Connector.http";
    static final String HTTPS = "javax.microedition.io.Connector.https";
    static final String PUSH = "javax.microedition.io.PushRegistry";

    protected void startApp() {
        run();
        notifyDestroyed();
    }

    protected abstract void run();

    /** Prints "check NAME granted" or "check NAME denied". */
    static boolean check(String name) {
        try {
            SecurityManager.getInstance().checkPermission(name, null);
            System.out.println("check " + name + " granted");
            return true;
        } catch (SecurityException e) {
            System.out.println("check " + name + " denied");
            return false;
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
