package tests.midlet;

import java.util.Timer;
import java.util.TimerTask;
import javax.microedition.midlet.MIDlet;

/**
 * A Timer at a fixed rate of 10 ms: after 20 runs it prints "ticked 20"
 * and the MIDlet ends itself. A suspension of the VM meanwhile must leave
 * the Timer's thread waiting for the resume and ticking after it.
 */
public class TimerTicks extends MIDlet {
    private static final int TICKS = 20;

    private Timer timer;
    private int ticks;

    protected void startApp() {
        if (timer != null) {
            return;
        }
        timer = new Timer();
        timer.scheduleAtFixedRate(new TimerTask() {
            public void run() {
                if (++ticks == TICKS) {
                    cancel();
                    System.out.println("ticked " + ticks);
                    notifyDestroyed();
                }
            }
        }, 0, 10);
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
