package tests.toolkit;

import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.midlet.MIDlet;

/**
 * A POPUP ChoiceGroup on a Form, driven by midprun's steps at the marker
 * lines printed here:
 *
 *   shown    down focuses the group, select opens the list, down moves to "Swept", select chooses
 *            it: the ItemStateListener prints the new index;
 *   chosen   the closed box shows "Swept"; select opens it again and the
 *            cancel soft key closes it; the right soft key's command then
 *            prints the selection, unchanged.
 */
public class Popups extends MIDlet implements ItemStateListener, CommandListener {
    private ChoiceGroup wing;

    protected void startApp() {
        final Form form = show();
        new Thread() {
            public void run() {
                while (!form.isShown()) {
                    Thread.yield();
                }
                System.out.println("@shown");
            }
        }.start();
    }

    /** The Form with the group, made current. */
    Form show() {
        Form f = new Form("Popups");
        wing = new ChoiceGroup("Wing", ChoiceGroup.POPUP, new String[] {"Delta", "Swept", "Straight"}, null);
        f.append(wing);
        f.addCommand(new Command("Done", Command.BACK, 1));
        f.setItemStateListener(this);
        f.setCommandListener(this);
        Display.getDisplay(this).setCurrent(f);
        return f;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void itemStateChanged(Item item) {
        System.out.println("state " + item.getLabel() + " " + ((ChoiceGroup) item).getSelectedIndex());
        // After the close's events and the repaint they ask for.
        Display.getDisplay(this).callSerially(new Runnable() {
            public void run() {
                System.out.println("@chosen");
            }
        });
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel() + ", selected " + wing.getSelectedIndex() + " "
                + wing.getString(wing.getSelectedIndex()));
        notifyDestroyed();
    }
}
