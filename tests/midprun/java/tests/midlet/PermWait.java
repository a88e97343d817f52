package tests.midlet;

import com.vostel.security.SecurityManager;

/** One question that nobody answers; prints nothing itself. */
public class PermWait extends PermMidlet {
    protected void run() {
        try {
            SecurityManager.getInstance().checkPermission(HTTP, null);
        } catch (SecurityException e) {
            // The question ends with the run.
        }
    }
}
