package tests.midlet;

import javax.microedition.io.PushRegistry;

/**
 * Another suite on device B ("sms", whose archive carries this class):
 * push's registration of sms://:6000 is neither shown nor removable here.
 */
public class PushOther extends PushMidlet {
    protected void run() throws Exception {
        System.out.println("list " + join(PushRegistry.listConnections(false)));
        System.out.println("midlet " + PushRegistry.getMIDlet(SERVER));
        System.out.println("filter " + PushRegistry.getFilter(SERVER));
        try {
            System.out.println("unregister " + PushRegistry.unregisterConnection(SERVER));
        } catch (SecurityException e) {
            System.out.println("unregister " + e.getClass().getName());
        }
    }
}
