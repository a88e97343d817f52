package com.vostel.joe;

/**
 * The peer of a gauge: a bar showing a value from 0 to a maximum. In
 * MODE_INTERACTIVE left and right change the value while the gauge is
 * active; in MODE_RUNNING (maximum 10) the caller steps it round with
 * increment and decrement, or holds it with idle.
 *
 * <p>A gauge shows in one place at a time: a container or one alert (the
 * alert field, kept by JoeAlert).
 */
public final class JoeGauge extends JoeComponent {
    public static final int MODE_INTERACTIVE = modeInteractive();
    public static final int MODE_RUNNING = modeRunning();

    /** The alert this gauge is the indicator of, or null. */
    JoeAlert alert;

    /** An interactive gauge for the owner, a JoeMIDP value. */
    public JoeGauge(int owner) {
        super(create(checkStarted(owner)));
    }

    /** MODE_INTERACTIVE or MODE_RUNNING; the running mode sets the maximum to 10. */
    public synchronized void setMode(int mode) {
        checkAlive();
        if (mode != MODE_INTERACTIVE && mode != MODE_RUNNING) {
            throw new IllegalArgumentException("mode " + mode);
        }
        nSetMode(mode);
    }

    public synchronized int getMode() {
        checkAlive();
        return nGetMode();
    }

    /** A value from 0; one above the maximum is the maximum. */
    public synchronized void setValue(int value) {
        checkAlive();
        if (value < 0) {
            throw new IllegalArgumentException("value " + value);
        }
        nSetValue(value);
    }

    public synchronized int getValue() {
        checkAlive();
        return nGetValue();
    }

    /** A maximum from 1; the value follows it down. */
    public synchronized void setMaxValue(int maximum) {
        checkAlive();
        if (maximum < 1) {
            throw new IllegalArgumentException("maximum " + maximum);
        }
        nSetMaxValue(maximum);
    }

    public synchronized int getMaxValue() {
        checkAlive();
        return nGetMaxValue();
    }

    /** One step up, round past the maximum (the running mode only). */
    public synchronized void increment(int argument) {
        checkRunning();
        nIncrement(argument);
    }

    /** One step down, round below 0 (the running mode only). */
    public synchronized void decrement(int argument) {
        checkRunning();
        nDecrement(argument);
    }

    /** Keeps the value and tells the gauge the argument (the running mode only). */
    public synchronized void idle(int argument) {
        checkRunning();
        nIdle(argument);
    }

    private void checkRunning() {
        checkAlive();
        if (nGetMode() != MODE_RUNNING) {
            throw new IllegalStateException("not running");
        }
    }

    boolean heldByAlert() {
        return alert != null;
    }

    protected void destroyHandle(int handle) {
        // The native gauge leaves its alert as it is destroyed.
        JoeAlert a = alert;
        if (a != null) {
            a.forget(this);
        }
        destroy(handle);
    }

    private static native int modeInteractive();

    private static native int modeRunning();

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native void nSetMode(int mode);

    private native int nGetMode();

    private native void nSetValue(int value);

    private native int nGetValue();

    private native void nSetMaxValue(int maximum);

    private native int nGetMaxValue();

    private native void nIncrement(int argument);

    private native void nDecrement(int argument);

    private native void nIdle(int argument);
}
