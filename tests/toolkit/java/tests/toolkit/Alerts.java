package tests.toolkit;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.StringItem;

/**
 * Alerts over a Form:
 *
 *   info     an INFO alert with an image and a text longer than the screen;
 *            the script's downs scroll it, its "Done" (the listener takes
 *            it) tells the script;
 *   end      scrolled to its end;
 *   plain    an alert without a listener: "Done" returns to the Form
 *            beneath;
 *   next     setCurrent(alert, next): "Done" shows next;
 *   modal    an alert with a command of its own (and a listener) and an
 *            indicator; the command fires;
 *   changed  the indicator's value changed while shown.
 */
public class Alerts extends Script implements CommandListener {
    private Command fire;

    void steps() throws InterruptedException {
        Form beneath = new Form("Beneath");
        beneath.append(new StringItem(null, "The screen beneath"));
        show(beneath);
        StringBuffer text = new StringBuffer();
        for (int i = 1; i <= 24; i++) {
            text.append("Line ").append(i).append(" of the message.\n");
        }
        Alert info = new Alert("Info", text.toString(), square(0x00C000), AlertType.INFO);
        info.setTimeout(Alert.FOREVER);
        info.setCommandListener(this);
        show(info);
        System.out.println("info timeout " + info.getTimeout() + ", type " + (info.getType() == AlertType.INFO));
        marker("info");
        await(1);
        marker("end");

        Alert plain = new Alert("Plain", "Done returns", null, null);
        plain.setTimeout(Alert.FOREVER);
        show(plain);
        marker("plain");
        shown(beneath);
        System.out.println("back beneath " + beneath.isShown());

        Form next = new Form("Next");
        next.append(new StringItem(null, "The next screen"));
        Alert before = new Alert("Before", "Then next", null, AlertType.WARNING);
        before.setTimeout(Alert.FOREVER);
        display.setCurrent(before, next);
        shown(before);
        marker("next");
        shown(next);
        System.out.println("next shown " + next.isShown() + ", beneath " + beneath.isShown());

        Alert modal = new Alert("Modal", "Fire or wait", null, AlertType.CONFIRMATION);
        Gauge indicator = new Gauge(null, false, 10, 2);
        modal.setIndicator(indicator);
        modal.setTimeout(Alert.FOREVER);
        fire = new Command("Fire", Command.SCREEN, 1);
        modal.addCommand(fire);
        modal.setCommandListener(this);
        show(modal);
        System.out.println("modal timeout " + modal.getTimeout() + ", indicator " + (modal.getIndicator() == indicator));
        marker("modal");
        await(2);
        indicator.setValue(8);
        marker("changed");
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel() + " on " + ((Alert) d).getTitle()
                + (c == Alert.DISMISS_COMMAND ? " (dismiss)" : ""));
        signal();
    }

    /** A 16 x 16 image of one colour. */
    static Image square(int color) {
        Image image = Image.createImage(16, 16);
        Graphics g = image.getGraphics();
        g.setColor(color);
        g.fillRect(0, 0, 16, 16);
        return Image.createImage(image);
    }
}
