package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeGauge;
import com.vostel.joe.JoeList;
import com.vostel.joe.JoeMIDP;

/**
 * A bar of a value from 0 to a maximum, or of indefinite range showing one
 * of four activity states. An interactive gauge is changed by the user and
 * always has a definite range; a non-interactive one may serve as an
 * Alert's indicator.
 *
 * Its widget shows it: a definite gauge in the interactive mode (focus,
 * select, then left and right change it; a non-interactive one disabled,
 * so focus moves pass it), an INDEFINITE one in the running mode, held at
 * 0 while idle, stepped by the Display's timer while CONTINUOUS_RUNNING
 * and at each setValue(INCREMENTAL_UPDATING). The user's change sets the
 * value at once and tells the Form's ItemStateListener.
 *
 * Invariants: with a definite range (maxValue > 0) 0 <= value <= maxValue;
 * with INDEFINITE, value is one of CONTINUOUS_IDLE, INCREMENTAL_IDLE,
 * CONTINUOUS_RUNNING and INCREMENTAL_UPDATING. Both are checked here
 * before the widget hears of them.
 */
public class Gauge extends Item {
    public static final int INDEFINITE = -1;
    public static final int CONTINUOUS_IDLE = 0;
    public static final int INCREMENTAL_IDLE = 1;
    public static final int CONTINUOUS_RUNNING = 2;
    public static final int INCREMENTAL_UPDATING = 3;

    private final boolean interactive;
    private int maxValue;
    private int value;

    public Gauge(String label, boolean interactive, int maxValue, int initialValue) {
        super(label);
        this.interactive = interactive;
        checkMaxValue(maxValue);
        JoeGauge gauge = new JoeGauge(JoeMIDP.OWNER_GAUGE);
        if (!interactive) {
            gauge.setState(JoeComponent.STATE_DISABLED);
        }
        gauge.setListener(new ItemEvents(this));
        peer = gauge;
        this.maxValue = maxValue;
        showRange();
        setValue(initialValue);
    }

    /** Clamped into a definite range; one of the four states for INDEFINITE. */
    public void setValue(int value) {
        synchronized (this) {
            if (maxValue == INDEFINITE) {
                if (value < CONTINUOUS_IDLE || value > INCREMENTAL_UPDATING) {
                    throw new IllegalArgumentException();
                }
                this.value = value;
                showState();
            } else {
                this.value = value < 0 ? 0 : value > maxValue ? maxValue : value;
                ((JoeGauge) peer).setValue(this.value);
            }
        }
        animationChanged();
    }

    public int getValue() {
        return value;
    }

    /**
     * A new definite maximum clamps the value; a switch to INDEFINITE makes
     * it CONTINUOUS_IDLE, a switch from INDEFINITE makes it 0.
     */
    public void setMaxValue(int maxValue) {
        checkMaxValue(maxValue);
        synchronized (this) {
            int old = this.maxValue;
            this.maxValue = maxValue;
            if (maxValue == INDEFINITE) {
                value = CONTINUOUS_IDLE;
            } else if (old == INDEFINITE) {
                value = 0;
            } else {
                value = value > maxValue ? maxValue : value;
            }
            showRange();
            if (maxValue == INDEFINITE) {
                showState();
            } else {
                ((JoeGauge) peer).setValue(value);
            }
        }
        animationChanged();
        invalidate();
    }

    public int getMaxValue() {
        return maxValue;
    }

    public boolean isInteractive() {
        return interactive;
    }

    /** The widget's mode, and a definite maximum: a switch to or from INDEFINITE changes the mode first. */
    private void showRange() {
        JoeGauge gauge = (JoeGauge) peer;
        if (maxValue == INDEFINITE) {
            gauge.setMode(JoeGauge.MODE_RUNNING);
        } else {
            gauge.setMode(JoeGauge.MODE_INTERACTIVE);
            gauge.setMaxValue(maxValue);
        }
    }

    /** An INDEFINITE gauge's state on its widget: idle held at 0, an incremental update one step. */
    private void showState() {
        JoeGauge gauge = (JoeGauge) peer;
        if (value == CONTINUOUS_IDLE || value == INCREMENTAL_IDLE) {
            gauge.setValue(0);
            gauge.idle(value);
        } else if (value == INCREMENTAL_UPDATING) {
            gauge.increment(value);
        }
    }

    /** Whether the Display's timer steps the gauge. */
    synchronized boolean running() {
        return maxValue == INDEFINITE && value == CONTINUOUS_RUNNING;
    }

    /** A tick of the Display's timer: a running gauge's step. */
    synchronized void step() {
        if (running()) {
            ((JoeGauge) peer).increment(value);
        }
    }

    /** The shown screen holding the gauge starts or stops the timer as it runs or rests. */
    private void animationChanged() {
        Screen o = owner;
        if (o != null) {
            o.animationChanged();
        }
    }

    /** The user changed an interactive gauge (value changed: new, old): the value follows, the listener hears. */
    void peerEvent(int code, int p1, int p2) {
        if (code != JoeList.VALUE_CHANGED || !interactive) {
            return;
        }
        synchronized (this) {
            if (maxValue == INDEFINITE || p1 < 0 || p1 > maxValue || p1 == value) {
                return;
            }
            value = p1;
        }
        Screen o = owner;
        if (o instanceof Form) {
            // The new bar is painted before anything the listener asks for.
            o.repaintScreen();
            ((Form) o).itemChanged(this);
        }
    }

    private void checkMaxValue(int max) {
        if (max <= 0 && (interactive || max != INDEFINITE)) {
            throw new IllegalArgumentException();
        }
    }
}
