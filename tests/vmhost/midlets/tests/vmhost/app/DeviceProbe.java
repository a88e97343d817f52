package tests.vmhost.app;

import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.midlet.MIDlet;

import tests.vmhost.KeyEvents;
import tests.vmhost.KeyListener;
import tests.vmhost.TestDevice;

/**
 * Asks the device for what a pressed digit names and prints the answer:
 * 1 a 999 ms backlight flash, 2 a 60 s flash, 3 a 200 ms vibration, 4 the
 * alert sound of type 1, 5 and 6 the platform request of the JAD's
 * "Probe-Tel" and "Probe-Http", after which the MIDlet ends. Each line is
 * "WHAT ANSWER".
 */
public class DeviceProbe extends MIDlet implements KeyListener {
    private boolean started;

    protected void startApp() {
        if (started) {
            return;
        }
        started = true;
        new KeyEvents(this).start();
        // Out to the trace at once: a check sends its first key once it reads this.
        System.out.println("probe ready");
        System.out.flush();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public synchronized void keyEvent(int kind, int code) {
        if (kind != 0) {
            return;
        }
        switch (code) {
        case 1:
            System.out.println("flash 999 " + TestDevice.flash(999));
            break;
        case 2:
            System.out.println("flash 60000 " + TestDevice.flash(60000));
            break;
        case 3:
            System.out.println("vibrate 200 " + TestDevice.vibrate(200));
            break;
        case 4:
            System.out.println("alert 1 " + TestDevice.beep(1));
            break;
        case 5:
            request(getAppProperty("Probe-Tel"));
            break;
        case 6:
            request(getAppProperty("Probe-Http"));
            break;
        default:
            break;
        }
    }

    private void request(String url) {
        boolean exit;
        try {
            exit = platformRequest(url);
        } catch (ConnectionNotFoundException e) {
            System.out.println("request " + url + " refused");
            return;
        }
        System.out.println("request " + url + " " + exit);
        notifyDestroyed();
    }
}
