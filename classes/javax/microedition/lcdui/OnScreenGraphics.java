package javax.microedition.lcdui;

/**
 * The brackets of drawing on the screen: between lock and unlock the VM
 * thread draws into the virtual screen; unlock(true) marks the screen for
 * the display.
 */
final class OnScreenGraphics {
    private OnScreenGraphics() {
    }

    private static native void nLock();

    private static native void nUnlock(boolean setDirty);

    static void lock() {
        nLock();
    }

    static void unlock(boolean setDirty) {
        nUnlock(setDirty);
    }
}
