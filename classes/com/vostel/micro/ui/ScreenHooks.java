package com.vostel.micro.ui;

/**
 * What a system dialog asks of the display package while it covers the
 * screen (the permission question): taking the screen from the active
 * display, giving it back, and handing on the toolkit events that came
 * meanwhile. The display package installs the hooks when it is loaded;
 * only the first installation counts. Without hooks (no display was ever
 * made) a dialog simply paints over the screen.
 */
public abstract class ScreenHooks {
    private static ScreenHooks installed;

    protected ScreenHooks() {
    }

    public static synchronized void install(ScreenHooks hooks) {
        if (installed == null) {
            installed = hooks;
        }
    }

    /** The installed hooks, null before the installation. */
    public static synchronized ScreenHooks get() {
        return installed;
    }

    /**
     * Takes the screen, on any thread: a paint in progress finishes first,
     * later paints wait (their regions stay pending), and a full-screen
     * displayable is switched to the normal mode so that the soft-key bar
     * shows.
     */
    public abstract void takeScreen();

    /**
     * Gives the screen back: the displayable's mode is restored, its soft
     * keys applied and the whole screen repainted.
     */
    public abstract void giveScreen();

    /**
     * A toolkit event of another component ({2, component, kind, code,
     * p1..p4, type, handler}) that came while the screen was taken: handled
     * by the user-interface event thread after the events before it.
     */
    public abstract void handLater(int[] words);
}
