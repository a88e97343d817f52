package tests.toolkit;

import java.util.Vector;
import javax.microedition.lcdui.Choice;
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
 * Choice groups in a Form, driven by midprun's keys at the marker lines
 * this script thread prints once what the keys caused (a change, a
 * command) is painted; the soft-key lines show each group's "Cancel" or
 * "End" while it is active and the Form's own soft keys after.
 *
 *   g0   DOWN focuses Ship, SELECT activates it, its "Cancel" leaves it
 *        unchanged; the left soft key's "Done" tells the script;
 *   g1   SELECT, DOWN, SELECT choose Vega (the group leaves the active
 *        state on select);
 *   g2   DOWN focuses Cargo, SELECT activates it, SELECT checks Ore;
 *   g3   Cargo still active: DOWN, SELECT check Ice;
 *   g4   "End" leaves Cargo, then "Done" prints the selections.
 */
public class ChoiceGroups extends MIDlet implements Runnable, CommandListener, ItemStateListener {
    private Display display;
    /** What the listeners printed and not yet taken, oldest first. */
    private final Vector lines = new Vector();
    private ChoiceGroup ship;
    private ChoiceGroup cargo;

    protected void startApp() {
        display = Display.getDisplay(this);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            Form f = new Form("Groups");
            ship = new ChoiceGroup("Ship", Choice.EXCLUSIVE, new String[] {"Nova", "Vega", "Orion"}, null);
            cargo = new ChoiceGroup("Cargo", Choice.MULTIPLE, new String[] {"Ore", "Ice", "Fuel"}, null);
            f.append(ship);
            f.append(cargo);
            f.addCommand(new Command("Done", Command.SCREEN, 1));
            f.addCommand(new Command("Back", Command.BACK, 1));
            f.setCommandListener(this);
            f.setItemStateListener(this);
            Steps.show(display, f);
            System.out.println("@g0");
            step("@g1");
            step("@g2");
            step("@g3");
            step("@g4");
            step(null);
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    public void commandAction(Command c, Displayable d) {
        tell("commandAction " + c.getLabel() + " ship " + ship.getSelectedIndex() + " cargo " + flags(cargo));
    }

    public void itemStateChanged(Item item) {
        ChoiceGroup g = (ChoiceGroup) item;
        tell("itemStateChanged " + g.getLabel() + " " + (g == ship ? String.valueOf(g.getSelectedIndex()) : flags(g)));
    }

    private static String flags(ChoiceGroup g) {
        boolean[] f = new boolean[g.size()];
        g.getSelectedFlags(f);
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < f.length; i++) {
            b.append(f[i] ? '1' : '0');
        }
        return b.toString();
    }

    private void tell(String line) {
        synchronized (lines) {
            lines.addElement(line);
            lines.notifyAll();
        }
    }

    /** Waits for the next line, prints it once painted, then the marker (if any). */
    private void step(String marker) {
        String line;
        synchronized (lines) {
            while (lines.isEmpty()) {
                try {
                    lines.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
            line = (String) lines.elementAt(0);
            lines.removeElementAt(0);
        }
        Steps.painted(display);
        System.out.println(line);
        if (marker != null) {
            System.out.println(marker);
        }
    }
}
