package tests.toolkit;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.midlet.MIDlet;

/**
 * Shows a Form (the toolkit's first screen), prints "form shown" and destroys itself once the display has
 * shown it: the serial call runs after the change of screen, so every run shows the Form first.
 */
public class Startup extends MIDlet {
    protected void startApp() {
        Display display = Display.getDisplay(this);
        display.setCurrent(new Form("Toolkit"));
        System.out.println("form shown");
        display.callSerially(new Runnable() {
            public void run() {
                notifyDestroyed();
            }
        });
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
