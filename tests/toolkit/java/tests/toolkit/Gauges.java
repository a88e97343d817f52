package tests.toolkit;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;

/**
 * Gauges on Forms, changed by keys and by the MIDlet:
 *
 *   gauges   a non-interactive gauge first, then an interactive one (5 of
 *            10) and one at Integer.MAX_VALUE - 1 of Integer.MAX_VALUE;
 *            the script's down skips the first, select takes the second,
 *            right three times and left change it: the listener hears 6,
 *            7, 8, 7;
 *   changed  the interactive gauge after the keys, still taken; select
 *            leaves it, and the soft key's command (held by the gauge
 *            while taken) tells the script;
 *   max      its maximum lowered to 6 while shown: the value follows;
 *   states   the four INDEFINITE states; incremental updating stepped twice
 *            by setValue; the running one (last) moves with the Display's
 *            timer and is left out of the shot.
 */
public class Gauges extends Script implements ItemStateListener, CommandListener {
    void steps() throws InterruptedException {
        Form form = new Form("Gauges");
        Gauge fixed = new Gauge("Fixed", false, 10, 3);
        Gauge level = new Gauge("Level", true, 10, 5);
        Gauge huge = new Gauge("Huge", false, Integer.MAX_VALUE, Integer.MAX_VALUE - 1);
        form.append(fixed);
        form.append(level);
        form.append(huge);
        form.setItemStateListener(this);
        form.addCommand(new Command("Done", Command.SCREEN, 1));
        form.setCommandListener(this);
        show(form);
        marker("gauges");
        await(4);
        marker("changed");
        await(5);
        System.out.println("level " + level.getValue() + "/" + level.getMaxValue() + ", fixed " + fixed.getValue()
                + ", huge " + huge.getValue());
        level.setMaxValue(6);
        System.out.println("lowered to " + level.getValue() + "/" + level.getMaxValue());
        marker("max");
        Form states = new Form("States");
        int[] values = {Gauge.CONTINUOUS_IDLE, Gauge.INCREMENTAL_IDLE, Gauge.INCREMENTAL_UPDATING,
            Gauge.CONTINUOUS_RUNNING};
        Gauge[] gauges = new Gauge[values.length];
        for (int i = 0; i < values.length; i++) {
            gauges[i] = new Gauge("State " + values[i], false, Gauge.INDEFINITE, values[i]);
            states.append(gauges[i]);
        }
        gauges[2].setValue(Gauge.INCREMENTAL_UPDATING);
        gauges[2].setValue(Gauge.INCREMENTAL_UPDATING);
        show(states);
        for (int i = 0; i < values.length; i++) {
            System.out.println("state " + gauges[i].getValue() + " of " + gauges[i].getMaxValue());
        }
        marker("states");
        gauges[3].setMaxValue(4);
        System.out.println("definite again " + gauges[3].getValue() + "/" + gauges[3].getMaxValue());
        marker("definite");
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        signal();
    }

    public void itemStateChanged(Item item) {
        System.out.println("state " + item.getLabel() + " " + ((Gauge) item).getValue());
        signal();
    }
}
