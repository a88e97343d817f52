package com.vostel.micro.ui;

/**
 * The game-key states of one game canvas: bit (1 << action) is set in the
 * answer of {@link #take} while the key is down and once more after a
 * press that the previous answer did not see. The canvas package installs
 * the binder that attaches a state to its canvas.
 */
public final class GameKeys {
    /** Attaches game-key states to a canvas of the display package. */
    public interface Binder {
        void bind(Object canvas, GameKeys keys);
    }

    private static Binder binder;

    private final boolean suppress;
    private int down;
    private int latched;

    public GameKeys(boolean suppress) {
        this.suppress = suppress;
    }

    /** Installs the binder; only the first call counts. */
    public static synchronized void setBinder(Binder b) {
        if (binder == null) {
            binder = b;
        }
    }

    /** Attaches keys to the canvas (the display package's binder is installed before any canvas exists). */
    public static void bind(Object canvas, GameKeys keys) {
        Binder b;
        synchronized (GameKeys.class) {
            b = binder;
        }
        b.bind(canvas, keys);
    }

    /** True when the canvas withholds the key calls of game keys. */
    public boolean suppresses() {
        return suppress;
    }

    public synchronized void press(int action) {
        down |= 1 << action;
        latched |= 1 << action;
    }

    public synchronized void release(int action) {
        down &= ~(1 << action);
    }

    /** The keys down now or pressed since the last call. */
    public synchronized int take() {
        int states = down | latched;
        latched = 0;
        return states;
    }
}
