package tests.vmhost;

/**
 * The device as the test MIDlets of the VM program see it, through the
 * natives of Vostel_VM_itest (tests/vmhost/vmhost_natives.cpp): drawing on
 * the screen through a graphics context, the soft-key labels, the
 * full-screen switch, the backlight flash, vibration and alert sounds.
 */
public final class TestDevice {
    private TestDevice() {
    }

    /**
     * Fills a rectangle of the current screen with the colour 0xRRGGBB in
     * one drawing pass, which marks the screen for the window.
     */
    public static native void fillRect(int rgb, int x, int y, int width, int height);

    /** The width of the current screen rectangle. */
    public static native int screenWidth();

    /** The height of the current screen rectangle. */
    public static native int screenHeight();

    /** Sets the label of soft key 1 (left) or 2 (right). */
    public static native void setLabel(int index, String label);

    /** Repaints the soft-key bar with its current labels. */
    public static native void paintLabels();

    /** Gives the soft keys back their device labels (none). */
    public static native void resetLabels();

    /** Switches between the normal and the full-screen rectangle. */
    public static native void setFullScreen(boolean on);

    /** Flashes the backlight for ms milliseconds: the port's answer. */
    public static native int flash(int ms);

    /** Vibrates for ms milliseconds: the port's answer. */
    public static native int vibrate(int ms);

    /** Sounds the alert of the type: the port's answer. */
    public static native int beep(int type);
}
