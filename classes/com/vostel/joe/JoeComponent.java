package com.vostel.joe;

/**
 * The peer of a toolkit component: joeHandle holds the component's handle,
 * -1 while there is none. Loading this class starts the toolkit; a
 * MIDlet that shows no screen of the toolkit never loads it.
 */
public abstract class JoeComponent {
    private static final boolean started = startToolkit() == 1;

    int joeHandle = -1;

    protected JoeComponent() {
    }

    /** Whether the toolkit started when this class was loaded. */
    public static boolean isStarted() {
        return started;
    }

    /** Starts the toolkit: 1, or 0 when it could not start. */
    private static native int startToolkit();
}
