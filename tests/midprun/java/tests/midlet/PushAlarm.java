package tests.midlet;

import javax.microedition.io.PushRegistry;

/**
 * The push check's alarm run: PushWake's alarm moves from far ahead to
 * three seconds ahead, answering the far time.
 */
public class PushAlarm extends PushMidlet {
    protected void run() throws Exception {
        long previous = PushRegistry.registerAlarm(WAKE, System.currentTimeMillis() + 3000);
        System.out.println("alarm previous " + previous + (previous == PushSetup.FAR ? " (the far one)" : ""));
    }
}
