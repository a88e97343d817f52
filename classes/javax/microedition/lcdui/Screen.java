package javax.microedition.lcdui;

/**
 * A displayable of high-level items: Alert, Form, List or TextBox. Until
 * the toolkit paints their content, a screen shows the background colour
 * and its soft keys.
 */
public abstract class Screen extends Displayable {
    Screen() {
    }

    private static native void nExit();
}
