package tests.midlet;

import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.midlet.MIDlet;

/**
 * The display and its events, driven by midprun's steps: a script thread
 * prints a marker line "@NAME" where the run posts keys or takes a shot,
 * and waits for what those keys cause; nothing waits on a clock.
 *
 *   alert   an alert over the null displayable, dismissed by its left soft
 *           key (DISMISS_COMMAND), returns to it; an alert that times out
 *           returns to the displayable given with it;
 *   paint   each paint starts from translation 0, the region as clip,
 *           black and the default font; 100 repaints in one serial call
 *           paint once with their union, then the serial calls run in order;
 *   keys    UP pressed and released, the left soft key without a command
 *           (key 21), the right one with a Back command (commandAction);
 *   normal, full  shots before and after full-screen mode (sizeChanged
 *           before the paint);
 *   held    30 setCurrent calls from this thread while the event thread is
 *           held in a paint, more than the event queue holds, all shown in
 *           order;
 *   game    a game canvas suppressing game keys: UP reaches no keyPressed
 *           but latches its bit, NUM5 (no game action) reaches keyPressed;
 *   flushed a square drawn into its white buffer, flushed to the screen.
 */
public class DisplayChecks extends MIDlet implements Runnable {
    private static final int HELD_CANVASES = 30;

    private final Object lock = new Object();
    private int signals;
    private Display display;

    protected void startApp() {
        display = Display.getDisplay(this);
        new Thread(this).start();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    /** Counts one more thing the script waits for. */
    void signal() {
        synchronized (lock) {
            signals++;
            lock.notifyAll();
        }
    }

    /** Waits until n signals have come in all. */
    void await(int n) {
        synchronized (lock) {
            while (signals < n) {
                try {
                    lock.wait();
                } catch (InterruptedException e) {
                    return;
                }
            }
        }
    }

    /** Waits until d is shown (or not): the event thread gets its turns. */
    static void awaitShown(Displayable d, boolean shown) {
        while (d.isShown() != shown) {
            Thread.yield();
        }
    }

    static void print(String s) {
        System.out.println(s);
    }

    public void run() {
        try {
            script();
        } catch (Throwable t) {
            print("unexpected " + t);
        }
        notifyDestroyed();
    }

    private void script() {
        Alert alert = new Alert("note", "over the null displayable", null, null);
        alert.setTimeout(Alert.FOREVER);
        print("current before " + (display.getCurrent() == null));
        display.setCurrent(alert);
        awaitShown(alert, true);
        print("alert shown, current is it " + (display.getCurrent() == alert));
        print("@alert");
        awaitShown(alert, false);
        print("alert gone, current none " + (display.getCurrent() == null));

        Probe probe = new Probe(this);
        Alert timed = new Alert("timed");
        timed.setTimeout(1);
        display.setCurrent(timed, probe);
        awaitShown(probe, true);
        // The repaint that showing asks for may come after isShown turns true:
        // wait for the paint itself.
        probe.awaitPaints(1);
        print("the timed alert returned to the probe, current " + (display.getCurrent() == probe ? "the probe" : "not it"));
        final Probe p = probe;
        display.callSerially(new Runnable() {
            public void run() {
                for (int i = 0; i < 100; i++) {
                    p.repaint(i, 2 * i, 3, 3);
                }
                display.callSerially(new Printer("serial 1", null));
                display.callSerially(new Printer("serial 2", DisplayChecks.this));
            }
        });
        await(1);
        probe.repaint(5, 6, 7, 8);
        probe.serviceRepaints();
        print("serviceRepaints returned");

        probe.addCommand(new Command("Back", Command.BACK, 1));
        print("@keys");
        await(2);

        probe.repaint();
        probe.serviceRepaints();
        print("@normal");
        probe.setFullScreenMode(true);
        probe.serviceRepaints();
        print("size " + probe.getWidth() + " " + probe.getHeight());
        print("@full");

        Holder holder = new Holder(this);
        display.setCurrent(holder);
        await(3);
        Counted[] counted = new Counted[HELD_CANVASES];
        for (int i = 0; i < HELD_CANVASES; i++) {
            counted[i] = new Counted(i, i == HELD_CANVASES - 1 ? this : null);
            display.setCurrent(counted[i]);
        }
        print("requested " + HELD_CANVASES + ", current is the last " + (display.getCurrent() == counted[HELD_CANVASES - 1]));
        holder.release();
        await(4);

        Game game = new Game(this);
        display.setCurrent(game);
        awaitShown(game, true);
        print("@game");
        await(5);
        print("key states 0x" + Integer.toHexString(game.getKeyStates()));
        print("key states again 0x" + Integer.toHexString(game.getKeyStates()));
        print("a new buffer Graphics each call " + (game.buffer() != game.buffer()));
        Graphics g = game.buffer();
        g.setColor(0x00FF00);
        g.fillRect(40, 40, 10, 10);
        game.flushGraphics();
        print("@flushed");
    }

    /** A serial call that prints its line and signals, when it has a MIDlet. */
    static final class Printer implements Runnable {
        private final String line;
        private final DisplayChecks owner;

        Printer(String line, DisplayChecks owner) {
            this.line = line;
            this.owner = owner;
        }

        public void run() {
            print(line);
            if (owner != null) {
                owner.signal();
            }
        }
    }

    /** Prints the state each paint starts with, then changes it all; prints keys and commands. */
    static final class Probe extends Canvas implements CommandListener {
        private final DisplayChecks owner;
        private int paints;

        Probe(DisplayChecks owner) {
            this.owner = owner;
            setCommandListener(this);
        }

        /** Waits until the probe has been painted n times. */
        void awaitPaints(int n) {
            while (paintCount() < n) {
                Thread.yield();
            }
        }

        private synchronized int paintCount() {
            return paints;
        }

        protected void paint(Graphics g) {
            print("paint " + (paintCount() + 1) + " clip " + g.getClipX() + " " + g.getClipY() + " " + g.getClipWidth() + " "
                    + g.getClipHeight() + " translate " + g.getTranslateX() + " " + g.getTranslateY() + " color "
                    + g.getColor() + " default font " + (g.getFont() == Font.getDefaultFont()));
            g.setColor(0xFFFFFF);
            g.fillRect(0, 0, getWidth(), getHeight());
            g.setColor(0xFF0000);
            g.fillRect(10, 10, 20, 20);
            g.setColor(0x0000FF);
            g.fillRect(0, getHeight() - 4, getWidth(), 4);
            g.translate(3, 4);
            g.setClip(1, 1, 2, 2);
            g.setColor(0x00FF00);
            g.setFont(Font.getFont(Font.FACE_MONOSPACE, Font.STYLE_BOLD, Font.SIZE_LARGE));
            // Counted once its line is out (awaitPaints then follows it).
            synchronized (this) {
                paints++;
            }
        }

        protected void keyPressed(int keyCode) {
            print("keyPressed " + keyCode + " " + getKeyName(keyCode) + " action " + getGameAction(keyCode));
        }

        protected void keyReleased(int keyCode) {
            print("keyReleased " + keyCode + " " + getKeyName(keyCode) + " action " + getGameAction(keyCode));
        }

        protected void sizeChanged(int w, int h) {
            print("sizeChanged(" + w + ", " + h + ")");
        }

        public void commandAction(Command c, Displayable d) {
            print("commandAction " + c.getLabel() + " on the probe " + (d == this));
            owner.signal();
        }
    }

    /** Holds the event thread in its first paint until released. */
    static final class Holder extends Canvas {
        private final DisplayChecks owner;
        private boolean released;

        Holder(DisplayChecks owner) {
            this.owner = owner;
        }

        protected void paint(Graphics g) {
            synchronized (this) {
                if (released) {
                    return;
                }
                print("holding the event thread in a paint");
                owner.signal();
                while (!released) {
                    try {
                        wait();
                    } catch (InterruptedException e) {
                        return;
                    }
                }
            }
        }

        synchronized void release() {
            released = true;
            notifyAll();
        }
    }

    /** Prints its number when shown; the last one signals. */
    static final class Counted extends Canvas {
        private final int number;
        private final DisplayChecks owner;

        Counted(int number, DisplayChecks owner) {
            this.number = number;
            this.owner = owner;
        }

        protected void showNotify() {
            print("shown " + number);
            if (owner != null) {
                owner.signal();
            }
        }

        protected void paint(Graphics g) {
        }
    }

    /** A game canvas that suppresses game keys; prints the keys that reach it. */
    static final class Game extends GameCanvas {
        private final DisplayChecks owner;

        Game(DisplayChecks owner) {
            super(true);
            this.owner = owner;
        }

        protected void keyPressed(int keyCode) {
            print("game keyPressed " + keyCode);
        }

        protected void keyReleased(int keyCode) {
            print("game keyReleased " + keyCode);
            owner.signal();
        }

        Graphics buffer() {
            return getGraphics();
        }
    }
}
