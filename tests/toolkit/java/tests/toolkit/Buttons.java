package tests.toolkit;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.StringItem;

/**
 * BUTTON items on a Form:
 *
 *   buttons  a text button with a default command, an image button with a
 *            default command and a BACK command of its own;
 *   focus    down focuses the text button: its command joins the soft
 *            keys; select (pressed, then released) fires it;
 *   image    down focuses the image button; select fires its default
 *            command, the right soft key its other one.
 */
public class Buttons extends Script implements ItemCommandListener {
    void steps() throws InterruptedException {
        Form form = new Form("Buttons");
        StringItem push = new StringItem("Push", "Press me", Item.BUTTON);
        push.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        push.setDefaultCommand(new Command("Press", Command.ITEM, 1));
        push.setItemCommandListener(this);
        ImageItem picture = new ImageItem("Picture", Alerts.square(0x0000FF), Item.LAYOUT_NEWLINE_BEFORE, "blue",
                Item.BUTTON);
        picture.setDefaultCommand(new Command("Open", Command.ITEM, 1));
        picture.addCommand(new Command("Close", Command.BACK, 1));
        picture.setItemCommandListener(this);
        form.append(push);
        form.append(picture);
        show(form);
        System.out.println("push " + push.getText() + " " + push.getAppearanceMode() + ", picture "
                + picture.getAltText() + " " + picture.getAppearanceMode());
        marker("buttons");
        await(1);
        marker("focus");
        await(3);
        marker("image");
    }

    public void commandAction(Command c, Item item) {
        System.out.println("command " + c.getLabel() + " on " + item.getLabel());
        signal();
    }
}
