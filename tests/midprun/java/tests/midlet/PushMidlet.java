package tests.midlet;

import javax.microedition.midlet.MIDlet;

/**
 * The push checks on device B: each MIDlet runs its part in startApp,
 * printing one line per step, then destroys itself.
 */
public abstract class PushMidlet extends MIDlet {
    static final String SERVER = "sms://:6000";
    static final String WAKE = "tests.midlet.PushWake";

    protected void startApp() {
        try {
            run();
        } catch (Exception e) {
            System.out.println("unexpected " + e);
        }
        notifyDestroyed();
    }

    protected abstract void run() throws Exception;

    static String join(String[] items) {
        StringBuffer out = new StringBuffer("[");
        for (int i = 0; i < items.length; i++) {
            out.append(i == 0 ? "" : " ").append(items[i]);
        }
        return out.append("]").toString();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
