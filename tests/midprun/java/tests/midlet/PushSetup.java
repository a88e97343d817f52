package tests.midlet;

import javax.microedition.io.PushRegistry;

/**
 * The push check's first run on device B: the registration's refusals,
 * then sms://:6000 for PushWake with an alarm far ahead, and what the
 * registry then answers.
 */
public class PushSetup extends PushMidlet {
    /** 2100-01-01 00:00 UTC: an alarm that never fires in the check. */
    static final long FAR = 4102444800000L;

    protected void run() throws Exception {
        tryRegister("cbs", "cbs://:6000", WAKE, "*");
        tryRegister("client", "sms://+15550001:6000", WAKE, "*");
        tryRegister("filter", SERVER, WAKE, "12a");
        tryRegister("midlet", SERVER, "tests.midlet.PushSetup", "*");
        tryRegister("first", SERVER, WAKE, "+1555*");
        tryRegister("again", SERVER, WAKE, "+1555*");
        System.out.println("list " + join(PushRegistry.listConnections(false)));
        System.out.println("midlet " + PushRegistry.getMIDlet(SERVER));
        System.out.println("filter " + PushRegistry.getFilter(SERVER));
        System.out.println("other port " + PushRegistry.getMIDlet("sms://:6001"));
        System.out.println("unregister other " + PushRegistry.unregisterConnection("sms://:6001"));
        System.out.println("alarm previous " + PushRegistry.registerAlarm(WAKE, FAR));
    }

    /** "register NAME ok" or the exception's class. */
    static void tryRegister(String name, String url, String midlet, String filter) {
        String outcome = "ok";
        try {
            PushRegistry.registerConnection(url, midlet, filter);
        } catch (Exception e) {
            outcome = e.getClass().getName();
        }
        System.out.println("register " + name + " " + outcome);
    }
}
