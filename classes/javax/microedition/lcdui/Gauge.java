package javax.microedition.lcdui;

/**
 * A bar of a value from 0 to a maximum, or of indefinite range showing one
 * of four activity states. An interactive gauge is changed by the user and
 * always has a definite range; a non-interactive one may serve as an
 * Alert's indicator.
 *
 * Invariants: with a definite range (maxValue > 0) 0 <= value <= maxValue;
 * with INDEFINITE, value is one of CONTINUOUS_IDLE, INCREMENTAL_IDLE,
 * CONTINUOUS_RUNNING and INCREMENTAL_UPDATING.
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
        this.maxValue = maxValue;
        setValue(initialValue);
    }

    /** Clamped into a definite range; one of the four states for INDEFINITE. */
    public void setValue(int value) {
        if (maxValue == INDEFINITE) {
            if (value < CONTINUOUS_IDLE || value > INCREMENTAL_UPDATING) {
                throw new IllegalArgumentException();
            }
            this.value = value;
        } else {
            this.value = value < 0 ? 0 : value > maxValue ? maxValue : value;
        }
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
        int old = this.maxValue;
        this.maxValue = maxValue;
        if (maxValue == INDEFINITE) {
            value = CONTINUOUS_IDLE;
        } else if (old == INDEFINITE) {
            value = 0;
        } else {
            setValue(value);
        }
    }

    public int getMaxValue() {
        return maxValue;
    }

    public boolean isInteractive() {
        return interactive;
    }

    private void checkMaxValue(int max) {
        if (max <= 0 && (interactive || max != INDEFINITE)) {
            throw new IllegalArgumentException();
        }
    }
}
