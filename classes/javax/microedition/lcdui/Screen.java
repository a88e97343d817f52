package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;

/**
 * A displayable of high-level items: Alert, Form, List or TextBox. Until
 * the toolkit paints their content, a screen shows the background colour
 * and its soft keys. The first screen starts the toolkit.
 */
public abstract class Screen extends Displayable {
    Screen() {
        if (!JoeComponent.isStarted()) {
            throw new OutOfMemoryError();
        }
    }

    private static native void nExit();
}
