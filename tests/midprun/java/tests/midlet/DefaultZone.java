package tests.midlet;

import java.util.TimeZone;
import javax.microedition.midlet.MIDlet;

/** Prints the default time zone's ID and raw offset, then ends itself. */
public class DefaultZone extends MIDlet {
    protected void startApp() {
        TimeZone zone = TimeZone.getDefault();
        System.out.println("default zone " + zone.getID() + " " + zone.getRawOffset());
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
