package javax.microedition.midlet;

import com.vostel.micro.ui.ApplicationHooks;
import com.vostel.security.SecurityManager;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;

/**
 * The application of a MIDP run. The VM runs the private
 * {@code main(String[])} of this class with the application's class name:
 * it reports paint ready, clears the display, starts the process-event
 * thread, installs the display package's hooks (the null displayable, the
 * displayables shown over others), starts the UI event thread, makes the
 * application, shows its display and starts it. The MIDlet selector
 * launches another MIDlet of the suite the same way within the run. The host's stop, pause and
 * resume reach the application as MIDlet-state events on that thread.
 * Once destroyed (a stop or {@link #notifyDestroyed}) the VM ends with
 * status 0.
 *
 * The application state reaches the VM as bits of its state mask: 1
 * started, 2 active, 4 paused, 8 destroyed (one of 2, 4 and 8 at a time);
 * the current application's _state keeps the same bits.
 * The application's startApp, pauseApp and destroyApp run inside the
 * private wrappers startAppWrap, pauseAppWrap and destroyAppWrap, by which
 * a permission question knows that it was asked in one of them.
 */
public abstract class MIDlet {
    private static final int STATE_STARTED = 1;
    private static final int STATE_ACTIVE = 2;
    private static final int STATE_PAUSED = 4;
    private static final int STATE_DESTROYED = 8;
    private static final int STATES = STATE_ACTIVE | STATE_PAUSED | STATE_DESTROYED;

    private static final int EVENT_DESTROY = 7;
    private static final int EVENT_START = 100;
    private static final int EVENT_PAUSE = 103;

    private static final int REQUEST_PENDING = 2;
    private static final int REQUEST_CANCELLED = 1;

    /** The UI event thread starts when this class is initialised. */
    private static final String UI_EVENT_HANDLER = "javax.microedition.lcdui.UiEventHandler";

    private static final Object lock = new Object();
    private static MIDlet current;
    private static boolean paused;
    private static boolean destroyed;

    /** The state bits this application last reported (the display manager reads them). */
    private int _state;

    protected MIDlet() {
    }

    protected abstract void startApp() throws MIDletStateChangeException;

    protected abstract void pauseApp();

    protected abstract void destroyApp(boolean unconditional) throws MIDletStateChangeException;

    /** The application has destroyed itself: the VM ends. */
    public final void notifyDestroyed() {
        end();
    }

    /** The application has paused itself. */
    public final void notifyPaused() {
        synchronized (lock) {
            if (paused || destroyed) {
                return;
            }
            paused = true;
        }
        enter(STATE_PAUSED);
        nativeNotifyAppSuspended(false, false);
    }

    /** Asks to be started again. */
    public final void resumeRequest() {
        notifyResumeEvent(true);
    }

    /** The attribute of the JAD or the manifest (the JAD first), or null. */
    public final String getAppProperty(String key) {
        return nativeGetAppProperty(key);
    }

    /**
     * The status of the permission for this suite: 1 allowed, 0 denied, -1
     * when the user would be asked.
     */
    public final int checkPermission(String permission) {
        return SecurityManager.getInstance().getStatus(permission);
    }

    /**
     * Hands the URL to the platform: true when the MIDlet must end before
     * the request is served; null or "" cancels a pending request.
     */
    public final boolean platformRequest(String URL) throws ConnectionNotFoundException {
        int result = nativePlatformRequest(URL == null ? "" : URL);
        if (result == REQUEST_PENDING) {
            return true;
        }
        if (result == REQUEST_CANCELLED) {
            return false;
        }
        throw new ConnectionNotFoundException();
    }

    private static void main(String[] args) {
        initialize();
        nativeInitializeDisplay();
        new MIDletEvents().start();
        ApplicationHooks.install(new Hooks());
        try {
            Class.forName(UI_EVENT_HANDLER);
        } catch (ClassNotFoundException e) {
            throw new Error(UI_EVENT_HANDLER);
        }
        String name = args.length > 0 ? args[0] : null;
        Throwable failure = launch(name);
        if (failure != null) {
            System.out.println("Cannot start the MIDlet class " + name + ": " + failure.getClass().getName());
            nativeSystemExit(-1);
        }
    }

    /**
     * Makes the MIDlet of the class, makes it the current one, shows its
     * display and starts it: null, or the failure (the current MIDlet
     * stays as it was).
     */
    static Throwable launch(String className) {
        MIDlet midlet;
        try {
            midlet = (MIDlet) Class.forName(className).newInstance();
        } catch (Throwable e) {
            return e;
        }
        synchronized (lock) {
            current = midlet;
        }
        Display.getDisplay(midlet);
        report(STATE_STARTED, true);
        start(midlet);
        return null;
    }

    /** The application package's answers to the display package. */
    private static final class Hooks extends ApplicationHooks {
        private final Displayable nullDisplayable = new NullDisplayable();

        public Displayable nullDisplayable() {
            return nullDisplayable;
        }

        public boolean needsNullDisplayable(Displayable d) {
            return nativeNeedNullDisplayable(d);
        }
    }

    /** A MIDlet-state event of the process-event thread. */
    static void stateEvent(int state) {
        MIDlet midlet;
        synchronized (lock) {
            midlet = current;
        }
        if (midlet == null) {
            return;
        }
        if (state == EVENT_DESTROY) {
            try {
                midlet.destroyAppWrap(true);
            } catch (Throwable e) {
                e.printStackTrace();
            }
            end();
        } else if (state == EVENT_START) {
            synchronized (lock) {
                if (!paused || destroyed) {
                    return;
                }
                paused = false;
            }
            start(midlet);
        } else if (state == EVENT_PAUSE) {
            synchronized (lock) {
                if (paused || destroyed) {
                    return;
                }
                paused = true;
            }
            try {
                midlet.pauseAppWrap();
            } catch (Throwable e) {
                e.printStackTrace();
            }
            enter(STATE_PAUSED);
            nativeNotifyAppSuspended(false, false);
        }
    }

    private static void start(MIDlet midlet) {
        enter(STATE_ACTIVE);
        nativeNotifyAppResumed(true);
        try {
            midlet.startAppWrap();
        } catch (Throwable e) {
            e.printStackTrace();
            end();
        }
    }

    private void startAppWrap() throws MIDletStateChangeException {
        startApp();
    }

    private void pauseAppWrap() {
        pauseApp();
    }

    private void destroyAppWrap(boolean unconditional) throws MIDletStateChangeException {
        destroyApp(unconditional);
    }

    private static void enter(int state) {
        report(STATES, false);
        report(state, true);
    }

    /** Sets or clears state bits in the VM's mask and in the current application's _state. */
    private static void report(int bits, boolean set) {
        nativeStateCallbackToApp(bits, set);
        MIDlet midlet;
        synchronized (lock) {
            midlet = current;
        }
        if (midlet != null) {
            midlet._state = set ? midlet._state | bits : midlet._state & ~bits;
        }
    }

    private static void end() {
        synchronized (lock) {
            if (destroyed) {
                return;
            }
            destroyed = true;
        }
        enter(STATE_DESTROYED);
        nativeNotifyAppStopped(true);
        nativeSystemExit(0);
    }

    private static native void initialize();

    private static native void notifyResumeEvent(boolean unused);

    private static native void nativeSystemExit(int status);

    private static native String nativeGetAppProperty(String key);

    private static native void nativeNotifyAppStopped(boolean unused);

    private static native void nativeNotifyAppSuspended(boolean unused, boolean unusedToo);

    private static native void nativeNotifyAppResumed(boolean unused);

    private static native void printHeapContents();

    private static native void nativeInitializeDisplay();

    private static native int nativePlatformRequest(String url);

    private static native void nativeStateCallbackToApp(int bits, boolean set);

    private static native boolean needToInitializeExtLib();

    private static native String getInitializerClassName();

    /** False when d is shown over what is beneath it (an alert), true otherwise. */
    private static native boolean nativeNeedNullDisplayable(Displayable d);
}
