package tests.toolkit;

import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.CustomItem;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemCommandListener;
import javax.microedition.lcdui.StringItem;
import javax.microedition.midlet.MIDlet;

/**
 * Forms laid out, painted, scrolled and traversed, driven by midprun's
 * steps at the marker lines this script thread prints; it waits for what
 * the keys cause (a command, a traverse call) and for the paint pass (a
 * serial call runs after the pending repaint), never on a clock.
 *
 *   rows     coloured boxes in directive rows: NEWLINE_AFTER, CENTER,
 *            SHRINK beside a fixed box, EXPAND before a box whose RIGHT is
 *            not the row's, RIGHT with TOP and bottom, VCENTER, and MIDP 1
 *            rows, where a Gauge takes a row of its own;
 *   text     a StringItem wrapped to two lines (by both text layers'
 *            glyphs), a HYPERLINK and an ImageItem's alt text;
 *   focus0   DOWN focuses the hyperlink (its commands join the soft keys),
 *            SELECT fires its default command;
 *   focus1   the focus frame around it; the script deletes it, and the
 *            focus moves to the probe (traverse in);
 *   deleted  the frame around the probe;
 *   keys     5 reaches the probe, DOWN leaves it (traverseOut), SELECT
 *            fires the last item's default command;
 *   scroll   three DOWNs scroll a long form to its end (no item takes the
 *            focus), the left soft key's command tells the script;
 *   end      the view at the end; setCurrentItem then scrolls back to a
 *            probe put first, whose traverse shows it all in view;
 *   hostile  a CustomItem with negative and MAX_VALUE sizes whose paint
 *            throws, below two boxes that are still drawn.
 */
public class Forms extends MIDlet implements Runnable, CommandListener, ItemCommandListener {
    private final Object lock = new Object();
    private int signals;
    Display display;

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
            rows();
            edited();
            text();
            focus();
            scroll();
            hostile();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    void signal() {
        synchronized (lock) {
            signals++;
            lock.notifyAll();
        }
    }

    /**
     * Waits until n signals have come in all, then for the paint that the
     * keys before them asked for: it is the event thread's last, and a
     * form the script shows next would otherwise take its turn whenever
     * this thread gets in first.
     */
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
        painted();
    }

    /** Shows f and waits until it is shown and painted. */
    void show(Form f) {
        Steps.show(display, f);
    }

    /** Waits for the pending paint: a serial call runs after it. */
    void painted() {
        Steps.painted(display);
    }

    private static Item box(int color, int minWidth, int width, int height, int layout) {
        Box b = new Box(color, minWidth, width, height);
        b.setLayout(layout);
        return b;
    }

    /** The items of the rows' form, new ones on every call. */
    private static Item[] rowItems() {
        int l2 = Item.LAYOUT_2;
        return new Item[] {
            box(0xFF0000, 60, 60, 10, l2),
            box(0x00FF00, 60, 60, 10, l2 | Item.LAYOUT_NEWLINE_AFTER),
            box(0x0000FF, 60, 60, 10, l2 | Item.LAYOUT_CENTER),
            box(0xFFFF00, 20, 200, 10, l2 | Item.LAYOUT_SHRINK | Item.LAYOUT_NEWLINE_BEFORE),
            box(0xFF00FF, 100, 100, 10, l2),
            box(0x00FFFF, 40, 40, 10, l2 | Item.LAYOUT_EXPAND | Item.LAYOUT_NEWLINE_BEFORE),
            box(0x808080, 40, 40, 10, l2 | Item.LAYOUT_RIGHT),
            box(0x800000, 30, 30, 10, l2 | Item.LAYOUT_RIGHT | Item.LAYOUT_NEWLINE_BEFORE),
            box(0x008000, 30, 30, 20, l2 | Item.LAYOUT_TOP),
            box(0x000080, 30, 30, 10, l2 | Item.LAYOUT_VCENTER | Item.LAYOUT_NEWLINE_BEFORE),
            box(0x808000, 30, 30, 30, l2),
            box(0x800080, 30, 30, 10, l2),
            box(0x000000, 30, 30, 10, Item.LAYOUT_NEWLINE_BEFORE),
            new Gauge(null, false, 10, 5),
            box(0xFF0000, 30, 30, 10, Item.LAYOUT_DEFAULT),
        };
    }

    private void rows() {
        Form f = new Form("Rows");
        Item[] items = rowItems();
        for (int i = 0; i < items.length; i++) {
            f.append(items[i]);
        }
        show(f);
        System.out.println("@rows");
    }

    /**
     * The rows' items put in by edits on the shown form, each painted
     * before the next: inserts and deletes inside rows, a set, items
     * joining the last row. It must show as the rows' form does.
     */
    private void edited() {
        Form f = new Form("Rows");
        Item[] items = rowItems();
        show(f);
        int[] appends = {0, 2, 4};
        for (int i = 0; i < appends.length; i++) {
            f.append(items[appends[i]]);
            painted();
        }
        f.insert(1, items[1]);
        painted();
        f.insert(3, box(0x000000, 200, 200, 50, Item.LAYOUT_2));
        painted();
        f.set(3, items[3]);
        painted();
        for (int i = 5; i < 12; i++) {
            f.append(items[i]);
            if (i % 2 == 0) {
                painted();
            }
        }
        f.insert(7, box(0x000000, 10, 10, 10, Item.LAYOUT_2));
        painted();
        f.delete(7);
        painted();
        f.append(items[14]);
        f.append(box(0x000000, 10, 10, 10, Item.LAYOUT_2));
        painted();
        f.delete(13);
        painted();
        f.insert(12, items[12]);
        f.insert(13, items[13]);
        painted();
        System.out.println("@edited");
    }

    private void text() {
        Form f = new Form("Text");
        f.append(new StringItem(null, "The quick brown fox jumps over the lazy dog"));
        f.append(new StringItem(null, "A link", Item.HYPERLINK));
        f.append(new ImageItem(null, null, Item.LAYOUT_NEWLINE_BEFORE, "no image"));
        show(f);
        System.out.println("@text");
    }

    private Command open;
    private Command go;

    private void focus() {
        Form f = new Form("Focus");
        StringItem plain = new StringItem(null, "Plain");
        plain.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        StringItem link = new StringItem(null, "Link", Item.HYPERLINK);
        link.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        open = new Command("Open", Command.ITEM, 1);
        link.setDefaultCommand(open);
        link.setItemCommandListener(this);
        Probe probe = new Probe("probe");
        probe.setLayout(Item.LAYOUT_NEWLINE_AFTER);
        StringItem tail = new StringItem(null, "Tail");
        go = new Command("Go", Command.ITEM, 1);
        tail.setDefaultCommand(go);
        tail.setItemCommandListener(this);
        f.append(plain);
        f.append(link);
        f.append(probe);
        f.append(tail);
        f.addCommand(new Command("Back", Command.BACK, 1));
        show(f);
        System.out.println("@focus0");
        await(1);
        System.out.println("@focus1");
        f.delete(1);
        painted();
        System.out.println("@deleted");
        System.out.println("@keys");
        await(2);
    }

    public void commandAction(Command c, Item item) {
        System.out.println("item command " + c.getLabel() + " on " + ((StringItem) item).getText());
        signal();
    }

    private void scroll() {
        Form f = new Form("Scroll");
        Image red = filled(0xFF0000);
        Image blue = filled(0x0000FF);
        for (int i = 0; i < 20; i++) {
            f.append(new ImageItem(null, i % 2 == 0 ? red : blue, Item.LAYOUT_NEWLINE_AFTER | Item.LAYOUT_CENTER, null));
        }
        f.addCommand(new Command("Check", Command.SCREEN, 1));
        f.setCommandListener(this);
        show(f);
        System.out.println("@scroll");
        await(3);
        System.out.println("@end");
        Probe top = new Probe("top");
        f.insert(0, top);
        display.setCurrentItem(top);
        await(4);
    }

    public void commandAction(Command c, Displayable d) {
        System.out.println("command " + c.getLabel());
        signal();
    }

    /** A 200 x 40 image of one colour. */
    private static Image filled(int color) {
        Image image = Image.createImage(200, 40);
        Graphics g = image.getGraphics();
        g.setColor(color);
        g.fillRect(0, 0, 200, 40);
        return Image.createImage(image);
    }

    private void hostile() {
        Form f = new Form("Hostile");
        f.append(box(0x00FF00, 50, 50, 10, Item.LAYOUT_2));
        f.append(box(0x0000FF, 50, 50, 10, Item.LAYOUT_2 | Item.LAYOUT_NEWLINE_BEFORE));
        f.append(new Hostile());
        show(f);
        System.out.println("@hostile");
    }

    /** A box of one colour: minWidth to width wide, height tall. */
    static class Box extends CustomItem {
        private final int color;
        private final int minWidth;
        private final int width;
        private final int height;

        Box(int color, int minWidth, int width, int height) {
            super(null);
            this.color = color;
            this.minWidth = minWidth;
            this.width = width;
            this.height = height;
        }

        protected int getMinContentWidth() {
            return minWidth;
        }

        protected int getMinContentHeight() {
            return height;
        }

        protected int getPrefContentWidth(int h) {
            return width;
        }

        protected int getPrefContentHeight(int w) {
            return height;
        }

        protected void paint(Graphics g, int w, int h) {
            g.setColor(color);
            g.fillRect(0, 0, w, h);
        }

        /** Boxes take no focus from traversal: they hand it on. */
        protected boolean traverse(int dir, int viewportWidth, int viewportHeight, int[] visRect) {
            return false;
        }
    }

    /**
     * A 60 x 30 box that prints its sizes, traversal and keys: traverse
     * keeps the focus on entry and hands it on at the next call.
     */
    class Probe extends CustomItem {
        private final String name;
        private int traverses;

        Probe(String name) {
            super(null);
            this.name = name;
        }

        protected int getMinContentWidth() {
            return 60;
        }

        protected int getMinContentHeight() {
            return 30;
        }

        protected int getPrefContentWidth(int h) {
            return 60;
        }

        protected int getPrefContentHeight(int w) {
            return 30;
        }

        protected void sizeChanged(int w, int h) {
            System.out.println(name + " size " + w + "x" + h);
        }

        protected void paint(Graphics g, int w, int h) {
            g.setColor(0x808080);
            g.fillRect(0, 0, w, h);
        }

        protected boolean traverse(int dir, int viewportWidth, int viewportHeight, int[] r) {
            traverses++;
            System.out.println(name + " traverse " + dir + " in " + viewportWidth + "x" + viewportHeight + " shows "
                    + r[0] + "," + r[1] + " " + r[2] + "x" + r[3]);
            if (name.equals("top")) {
                signal();
            }
            return traverses % 2 == 1;
        }

        protected void traverseOut() {
            System.out.println(name + " traverseOut");
        }

        protected void keyPressed(int keyCode) {
            System.out.println(name + " pressed " + keyCode);
        }

        protected void keyReleased(int keyCode) {
            System.out.println(name + " released " + keyCode);
        }
    }

    /** Sizes no layout can use and a paint that throws (once, so the output is one trace however often it is painted). */
    static class Hostile extends CustomItem {
        private boolean thrown;

        Hostile() {
            super(null);
        }

        protected int getMinContentWidth() {
            return -5;
        }

        protected int getMinContentHeight() {
            return -7;
        }

        protected int getPrefContentWidth(int h) {
            return Integer.MAX_VALUE;
        }

        protected int getPrefContentHeight(int w) {
            return Integer.MAX_VALUE;
        }

        protected void paint(Graphics g, int w, int h) {
            if (!thrown) {
                thrown = true;
                throw new RuntimeException("hostile paint " + w + "x" + h);
            }
        }
    }
}
