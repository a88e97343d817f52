package javax.microedition.lcdui;

/** A displayable of high-level items. */
public abstract class Screen extends Displayable {
    Screen() {
    }

    private static native void nExit();
}
