package tests.midlet;

import javax.microedition.midlet.MIDlet;

/** A MIDlet whose constructor throws: the selector's failing launch. */
public class Thrower extends MIDlet {
    public Thrower() {
        throw new IllegalStateException("no start");
    }

    protected void startApp() {
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
