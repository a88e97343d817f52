package tests.toolkit;

import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Form;
import javax.microedition.midlet.MIDlet;

/** Shows a Form (the toolkit's first screen), prints "form shown" and destroys itself. */
public class Startup extends MIDlet {
    protected void startApp() {
        Display.getDisplay(this).setCurrent(new Form("Toolkit"));
        System.out.println("form shown");
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
