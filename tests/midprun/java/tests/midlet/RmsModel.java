package tests.midlet;

import javax.microedition.midlet.MIDlet;

/**
 * The record-store model check on this VM: seed 48, 400 calls (see
 * RmsModelRun). HotSpot runs the same sequence over twins of the record
 * files; both print the same lines.
 */
public class RmsModel extends MIDlet {
    protected void startApp() {
        RmsModelRun.run(48, 400);
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
