package tests.demo;

import java.util.Date;
import java.util.TimeZone;
import java.util.Vector;
import javax.microedition.lcdui.Alert;
import javax.microedition.lcdui.AlertType;
import javax.microedition.lcdui.Canvas;
import javax.microedition.lcdui.ChoiceGroup;
import javax.microedition.lcdui.Choice;
import javax.microedition.lcdui.Command;
import javax.microedition.lcdui.CommandListener;
import javax.microedition.lcdui.DateField;
import javax.microedition.lcdui.Display;
import javax.microedition.lcdui.Displayable;
import javax.microedition.lcdui.Form;
import javax.microedition.lcdui.Gauge;
import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.ImageItem;
import javax.microedition.lcdui.Item;
import javax.microedition.lcdui.ItemStateListener;
import javax.microedition.lcdui.List;
import javax.microedition.lcdui.Spacer;
import javax.microedition.lcdui.StringItem;
import javax.microedition.lcdui.TextBox;
import javax.microedition.lcdui.TextField;
import javax.microedition.lcdui.game.GameCanvas;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;
import javax.microedition.midlet.MIDlet;

/**
 * The demo suite: one MIDlet in seven phases, each driven by keys alone.
 *
 *   1. A rock field on a Canvas: the ship on the bottom row moves LEFT and
 *      RIGHT, FIRE shoots the lowest rock of its column; after every key
 *      the rocks fall a row and a new one comes every other step. "#" ends
 *      the phase.
 *   2. A full-screen GameCanvas: a LayerManager over a tiled field (walls,
 *      grass, an animated water pool) with the player and two drones as
 *      sprites; the view window follows the player; "#" ends the phase.
 *   3. An Alert "Launch" with an icon, a message longer than the screen
 *      and an indicator: DOWN scrolls it, its one command "Go" ends the
 *      phase.
 *   4. A TextBox "Callsign" edited on the device: select opens the
 *      editor, "OK" writes the text back, "Done" ends the phase.
 *   5. An IMPLICIT List "Destination": selecting an element ends the
 *      phase (its select command).
 *   6. A Form with one item of each kind, an interactive gauge "Thrust"
 *      first, and two commands: the gauge's changes are printed, its "Name"
 *      field edited as the TextBox was, its choice groups changed (each
 *      change printed, "state LABEL VALUE"), its DateField's day moved on
 *      and saved; then "State" prints every item's state, "Quit" ends the
 *      phase (before the date is saved, the MIDlet).
 *   7. A Form "Hangar": its left soft key opens the command menu, whose
 *      "State" prints the wing; its POPUP group "Wing" is opened and
 *      changed; "Quit" ends the MIDlet.
 *
 * A game thread takes one key at a time from a queue the canvases'
 * keyPressed and keyRepeated fill, so a key sent at any moment is a step.
 * After each step the thread prints the state and a marker line "@cN"
 * (phase 1), "@gN" (phase 2), "@a0" and "@a1" (phase 3), "@t0" and "@t1"
 * (phase 4), "@l0" and "@l1" (phase 5), "@f0", "@h0" (the gauge at 4),
 * "@f1", "@sN" (a choice group's change), "@d0", "@d1" and "@f2" (phase
 * 6), "@k0", "@m0", "@k1" and "@w1" (phase 7), flushed, at which a driver
 * may send the next key or take a shot. Every picture comes from
 * createRGBImage and plain fills; the alert, the text box, the list and
 * the forms show text too.
 */
public class Demo extends MIDlet implements Runnable, CommandListener, ItemStateListener {
    static final int POUND = Canvas.KEY_POUND;

    /** Keys from keyPressed and keyRepeated, oldest first. */
    private final Vector keys = new Vector();
    private Display display;
    private int score;
    private Form form;
    private Command state;
    private Command quit;
    private final Item[] items = new Item[8];
    private List destination;
    /** Set once the list's select command ran (guarded by destination). */
    private boolean listDone;
    /** The choice groups' changes by the user not printed yet ("state LABEL VALUE" lines), oldest first. */
    private final Vector changes = new Vector();
    /** The changes the form's keys make to its choice groups: the ship, then the cargo twice. */
    static final int CHANGES = 3;
    private TextBox callsign;
    private Command done;
    /** The edits finished so far: the TextBox's "Done", the Name field's write-back. */
    private int edits;
    private Command go;
    private Gauge thrust;
    /** Set by the alert's "Go" and the thrust's value 4 (guarded by keys). */
    private boolean launched;
    private boolean thrustReached;

    protected void startApp() {
        if (display == null) {
            display = Display.getDisplay(this);
            new Thread(this).start();
        }
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    public void run() {
        try {
            rocks();
            field();
            alert();
            textBox();
            list();
            form();
            awaitQuit();
            hangar();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
            notifyDestroyed();
        }
    }

    /** Queues a key of a canvas (the event thread). */
    void key(int keyCode) {
        synchronized (keys) {
            keys.addElement(new Integer(keyCode));
            keys.notifyAll();
        }
    }

    /** The next key, waiting for one. */
    int takeKey() throws InterruptedException {
        synchronized (keys) {
            while (keys.isEmpty()) {
                keys.wait();
            }
            Integer k = (Integer) keys.elementAt(0);
            keys.removeElementAt(0);
            return k.intValue();
        }
    }

    /**
     * Prints a marker line and flushes the output, so that a watcher of a
     * device's trace file sees the step when it is done.
     */
    static void marker(String line) {
        System.out.println(line);
        System.out.flush();
    }

    /** Waits until d is shown: the event thread gets its turns. */
    static void awaitShown(Displayable d) {
        while (!d.isShown()) {
            Thread.yield();
        }
    }

    /**
     * Waits until the event thread has painted what it was asked to paint:
     * a serial call runs after the pending repaint (and after the event
     * that showed a displayable, which asked for it).
     */
    void awaitPainted() throws InterruptedException {
        final boolean[] done = new boolean[1];
        display.callSerially(new Runnable() {
            public void run() {
                synchronized (done) {
                    done[0] = true;
                    done.notifyAll();
                }
            }
        });
        synchronized (done) {
            while (!done[0]) {
                done.wait();
            }
        }
    }

    /** An image w x h from a function of the pixel, its ARGB value. */
    static Image picture(int w, int h, Pixels p, boolean alpha) {
        int[] argb = new int[w * h];
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                argb[y * w + x] = p.at(x, y);
            }
        }
        return Image.createRGBImage(argb, w, h, alpha);
    }

    /** A picture's pixel as ARGB. */
    interface Pixels {
        int at(int x, int y);
    }

    // ----- Phase 1: the rock field -----

    static final int CELL = 20;
    static final int COLUMNS = 12;
    static final int SHIP_ROW = 12;
    static final int ROCK_COLOR = 0xFFFF8000;
    static final int SHIP_COLOR = 0xFF00FF00;
    static final int HIT_COLOR = 0xFFFFFF00;

    /** Rocks as column and row pairs; a rock leaves below row SHIP_ROW - 1. */
    private final Vector rocks = new Vector();
    private int shipColumn = 5;
    private int hits;
    private int missed;

    private void rocks() throws InterruptedException {
        int[][] start = {{2, 0}, {5, 2}, {8, 4}, {3, 6}};
        for (int i = 0; i < start.length; i++) {
            rocks.addElement(start[i]);
        }
        RockCanvas canvas = new RockCanvas();
        display.setCurrent(canvas);
        awaitShown(canvas);
        canvas.repaint();
        canvas.serviceRepaints();
        for (int step = 0;; step++) {
            System.out.println("c" + step + " ship " + shipColumn + " rocks" + rockList() + " hits " + hits
                + " missed " + missed + " score " + score);
            marker("@c" + step);
            int keyCode = takeKey();
            if (keyCode == POUND) {
                break;
            }
            int action = gameAction(canvas, keyCode);
            if (action == Canvas.LEFT && shipColumn > 0) {
                shipColumn--;
            } else if (action == Canvas.RIGHT && shipColumn < COLUMNS - 1) {
                shipColumn++;
            } else if (action == Canvas.FIRE) {
                fire();
            }
            fall(step);
            canvas.repaint();
            canvas.serviceRepaints();
        }
        System.out.println("rocks done: hits " + hits + " missed " + missed + " score " + score);
    }

    static int gameAction(Canvas c, int keyCode) {
        try {
            return c.getGameAction(keyCode);
        } catch (IllegalArgumentException e) {
            return 0;
        }
    }

    /** Shoots the lowest rock of the ship's column. */
    private void fire() {
        int lowest = -1;
        for (int i = 0; i < rocks.size(); i++) {
            int[] r = (int[]) rocks.elementAt(i);
            if (r[0] == shipColumn && (lowest < 0 || r[1] > ((int[]) rocks.elementAt(lowest))[1])) {
                lowest = i;
            }
        }
        if (lowest >= 0) {
            rocks.removeElementAt(lowest);
            hits++;
            score += 10;
        }
    }

    /** Every rock falls a row; a new one comes at the top every other step. */
    private void fall(int step) {
        for (int i = rocks.size() - 1; i >= 0; i--) {
            int[] r = (int[]) rocks.elementAt(i);
            r[1]++;
            if (r[1] >= SHIP_ROW) {
                rocks.removeElementAt(i);
                missed++;
            }
        }
        if (step % 2 == 0) {
            rocks.addElement(new int[] {(step * 5 + 3) % COLUMNS, 0});
        }
    }

    private String rockList() {
        StringBuffer s = new StringBuffer();
        for (int i = 0; i < rocks.size(); i++) {
            int[] r = (int[]) rocks.elementAt(i);
            s.append(' ').append(r[0]).append(',').append(r[1]);
        }
        return s.toString();
    }

    /**
     * The field: black, rocks 18 x 18 inside their cells, the ship a green
     * wedge filling its cell's bottom row, a yellow 8 x 8 mark per hit
     * along the strip under the ship (y 262).
     */
    final class RockCanvas extends Canvas {
        private final Image ship = picture(CELL, CELL, new Pixels() {
            public int at(int x, int y) {
                int d = 2 * x - (CELL - 1);
                return (d < 0 ? -d : d) <= 2 * y + 1 ? SHIP_COLOR : 0;
            }
        }, true);
        private final Image rock = picture(CELL - 2, CELL - 2, new Pixels() {
            public int at(int x, int y) {
                return ROCK_COLOR;
            }
        }, false);

        protected void paint(Graphics g) {
            g.setColor(0);
            g.fillRect(0, 0, getWidth(), getHeight());
            for (int i = 0; i < rocks.size(); i++) {
                int[] r = (int[]) rocks.elementAt(i);
                g.drawImage(rock, r[0] * CELL + 1, r[1] * CELL + 1, Graphics.TOP | Graphics.LEFT);
            }
            g.drawImage(ship, shipColumn * CELL, SHIP_ROW * CELL, Graphics.TOP | Graphics.LEFT);
            g.setColor(HIT_COLOR & 0xFFFFFF);
            for (int i = 0; i < hits; i++) {
                g.fillRect(2 + 10 * i, SHIP_ROW * CELL + CELL + 2, 8, 8);
            }
        }

        protected void keyPressed(int keyCode) {
            key(keyCode);
        }

        protected void keyRepeated(int keyCode) {
            key(keyCode);
        }
    }

    // ----- Phase 2: the tiled field -----

    static final int TILE = 16;
    static final int MAP_COLUMNS = 30;
    static final int MAP_ROWS = 24;
    static final int GRASS = 1;
    static final int WATER = 2;
    static final int WALL = 3;
    static final int SPARKLE = 4;
    /** The tiles' colours, tile 1 first. */
    static final int[] TILE_COLORS = {0xFF008000, 0xFF0000FF, 0xFF808080, 0xFFFFFF00};
    static final int PLAYER_COLOR = 0xFFFF0000;
    static final int DRONE_COLOR = 0xFFFF00FF;

    private void field() throws InterruptedException {
        FieldCanvas canvas = new FieldCanvas();
        display.setCurrent(canvas);
        awaitShown(canvas);
        // The first paint follows the switch to full screen: only then
        // does the canvas have its full-screen size.
        while (!canvas.painted) {
            Thread.yield();
        }
        canvas.getKeyStates();
        canvas.draw();
        for (int step = 0;; step++) {
            canvas.print(step);
            int keyCode = takeKey();
            if (keyCode == POUND) {
                break;
            }
            canvas.step(canvas.getKeyStates());
            canvas.draw();
        }
    }

    /** The map's tile at a cell: walls round the edge, a pool, grass. */
    static int mapTile(int column, int row, int pool) {
        if (column == 0 || row == 0 || column == MAP_COLUMNS - 1 || row == MAP_ROWS - 1) {
            return WALL;
        }
        if (column >= 18 && column <= 21 && row >= 14 && row <= 17) {
            return pool;
        }
        return GRASS;
    }

    /**
     * The player (a red square without its 3 x 3 corners, a white eye in
     * frame 0 at the top right, frame 1 lower) and two drones (magenta
     * diamonds of radius 6, frame 1 of radius 3) over a 30 x 24 map of
     * 16-pixel tiles; the view window keeps the player central within the
     * map.
     */
    final class FieldCanvas extends GameCanvas {
        private final TiledLayer map;
        private final int pool;
        private final Sprite player;
        private final Sprite[] drones = new Sprite[2];
        private final LayerManager layers = new LayerManager();
        private int sparkle;
        private int moved;
        private int viewX;
        private int viewY;
        volatile boolean painted;

        FieldCanvas() {
            super(false);
            setFullScreenMode(true);
            Image tiles = picture(4 * TILE, TILE, new Pixels() {
                public int at(int x, int y) {
                    return TILE_COLORS[x / TILE];
                }
            }, false);
            map = new TiledLayer(MAP_COLUMNS, MAP_ROWS, tiles, TILE, TILE);
            pool = map.createAnimatedTile(WATER);
            for (int r = 0; r < MAP_ROWS; r++) {
                for (int c = 0; c < MAP_COLUMNS; c++) {
                    map.setCell(c, r, mapTile(c, r, pool));
                }
            }
            player = new Sprite(picture(2 * TILE, TILE, new Pixels() {
                public int at(int x, int y) {
                    int fx = x % TILE;
                    boolean corner = (fx < 3 || fx > 12) && (y < 3 || y > 12);
                    int eyeTop = x < TILE ? 2 : 6;
                    if (corner) {
                        return 0;
                    }
                    return fx >= 10 && fx <= 13 && y >= eyeTop && y < eyeTop + 4 ? 0xFFFFFFFF : PLAYER_COLOR;
                }
            }, true), TILE, TILE);
            player.defineReferencePixel(TILE / 2, TILE / 2);
            player.setFrameSequence(new int[] {0, 1});
            player.setPosition(200, 160);
            Image drone = picture(2 * TILE, TILE, new Pixels() {
                public int at(int x, int y) {
                    int radius = x < TILE ? 6 : 3;
                    int dx = 2 * (x % TILE) - 15;
                    int dy = 2 * y - 15;
                    return (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy) <= 2 * radius ? DRONE_COLOR : 0;
                }
            }, true);
            int[][] at = {{248, 160}, {260, 236}};
            for (int i = 0; i < drones.length; i++) {
                drones[i] = new Sprite(drone, TILE, TILE);
                drones[i].setFrameSequence(new int[] {0, 0, 1});
                drones[i].setPosition(at[i][0], at[i][1]);
            }
            layers.append(player);
            layers.append(drones[0]);
            layers.append(drones[1]);
            layers.append(map);
        }

        /** One step from the latched key states: move, turn, animate. */
        void step(int states) {
            int dx = 0;
            int dy = 0;
            int transform = -1;
            if ((states & LEFT_PRESSED) != 0) {
                dx = -TILE;
                transform = Sprite.TRANS_MIRROR;
            } else if ((states & RIGHT_PRESSED) != 0) {
                dx = TILE;
                transform = Sprite.TRANS_NONE;
            } else if ((states & UP_PRESSED) != 0) {
                dy = -TILE;
                transform = Sprite.TRANS_ROT270;
            } else if ((states & DOWN_PRESSED) != 0) {
                dy = TILE;
                transform = Sprite.TRANS_ROT90;
            }
            if (transform >= 0) {
                player.setTransform(transform);
            }
            int x = player.getX() + dx;
            int y = player.getY() + dy;
            if (map.getCell(x / TILE, y / TILE) != WALL && map.getCell((x + TILE - 1) / TILE, (y + TILE - 1) / TILE) != WALL) {
                player.setPosition(x, y);
                moved++;
            }
            player.nextFrame();
            for (int i = 0; i < drones.length; i++) {
                drones[i].nextFrame();
            }
            sparkle ^= 1;
            map.setAnimatedTile(pool, sparkle == 0 ? WATER : SPARKLE);
        }

        public void paint(Graphics g) {
            super.paint(g);
            painted = true;
        }

        /** Paints the view around the player and flushes it. */
        void draw() {
            int vx = clamp(player.getX() + TILE / 2 - getWidth() / 2, MAP_COLUMNS * TILE - getWidth());
            int vy = clamp(player.getY() + TILE / 2 - getHeight() / 2, MAP_ROWS * TILE - getHeight());
            layers.setViewWindow(vx, vy, getWidth(), getHeight());
            viewX = vx;
            viewY = vy;
            Graphics g = getGraphics();
            layers.paint(g, 0, 0);
            flushGraphics();
        }

        void print(int step) {
            StringBuffer s = new StringBuffer("g" + step);
            s.append(" screen ").append(getWidth()).append('x').append(getHeight());
            s.append(" player ").append(player.getX()).append(',').append(player.getY());
            s.append(" frame ").append(player.getFrame()).append(" moved ").append(moved);
            s.append(" view ").append(viewX).append(',').append(viewY);
            s.append(" tile ").append(map.getAnimatedTile(pool));
            for (int i = 0; i < drones.length; i++) {
                s.append(" drone").append(i).append(" frame ").append(drones[i].getFrame());
                s.append(" box ").append(player.collidesWith(drones[i], false));
                s.append(" pixel ").append(player.collidesWith(drones[i], true));
            }
            System.out.println(s.toString());
            marker("@g" + step);
        }

        protected void keyPressed(int keyCode) {
            key(keyCode);
        }

        protected void keyRepeated(int keyCode) {
            key(keyCode);
        }
    }

    static int clamp(int v, int max) {
        return v < 0 ? 0 : v > max ? max : v;
    }

    // ----- Phase 3: the alert -----

    private void alert() throws InterruptedException {
        Alert alert = new Alert("Launch", "All systems are ready.\nThe ship waits on the pad,\n"
            + "its tanks full, its crew\nstrapped in. Check the\nfuel, the heading and\nthe weather once more.\n"
            + "The flight plan takes\nthe ship over the rocks,\npast the drones of the\ngreen valley, through\n"
            + "the gate of the station.\nKeep an eye on the gauge\nbelow: it shows how far\n"
            + "the preparations came.\nThen choose Go and fly.",
            picture(16, 16, new Pixels() {
                public int at(int x, int y) {
                    return x < 8 == y < 8 ? 0xFFFF8000 : 0xFF008000;
                }
            }, false), AlertType.CONFIRMATION);
        alert.setIndicator(new Gauge(null, false, 10, 3));
        alert.setTimeout(Alert.FOREVER);
        go = new Command("Go", Command.SCREEN, 1);
        alert.addCommand(go);
        alert.setCommandListener(this);
        display.setCurrent(alert);
        awaitShown(alert);
        awaitPainted();
        marker("@a0");
        synchronized (keys) {
            while (!launched) {
                keys.wait();
            }
        }
        awaitPainted();
        marker("@a1");
    }

    // ----- Phase 4: the text box -----

    private void textBox() throws InterruptedException {
        callsign = new TextBox("Callsign", "ace", 12, TextField.ANY);
        done = new Command("Done", Command.OK, 1);
        callsign.addCommand(done);
        callsign.setCommandListener(this);
        display.setCurrent(callsign);
        awaitShown(callsign);
        awaitPainted();
        marker("@t0");
        awaitEdits(1);
        awaitPainted();
        System.out.println("textbox " + callsign.getString() + " size " + callsign.size());
        marker("@t1");
    }

    /** An edit finished (the event thread). */
    private void edited() {
        synchronized (keys) {
            edits++;
            keys.notifyAll();
        }
    }

    private void awaitEdits(int n) throws InterruptedException {
        synchronized (keys) {
            while (edits < n) {
                keys.wait();
            }
        }
    }

    /** The DateFields the state listener was told of, in order. */
    private final Vector dates = new Vector();

    public void itemStateChanged(Item item) {
        if (item == wing) {
            synchronized (wing) {
                wingChanged = true;
                wing.notifyAll();
            }
        } else if (item == thrust) {
            int value = thrust.getValue();
            System.out.println("state " + item.getLabel() + " " + value);
            if (value == 4) {
                synchronized (keys) {
                    thrustReached = true;
                    keys.notifyAll();
                }
            }
        } else if (item == items[1]) {
            edited();
        } else if (item instanceof ChoiceGroup) {
            synchronized (changes) {
                changes.addElement("state " + item.getLabel() + " " + value(item));
                changes.notifyAll();
            }
        } else if (item instanceof DateField) {
            System.out.println("state " + item.getLabel() + " " + ((DateField) item).getDate().getTime());
            synchronized (dates) {
                dates.addElement(item);
                dates.notifyAll();
            }
        }
    }

    // ----- Phase 5: the list -----

    /** Shows the list; its select command (the event thread) ends the phase. */
    private void list() throws InterruptedException {
        Image[] icons = new Image[6];
        icons[1] = picture(12, 12, new Pixels() {
            public int at(int x, int y) {
                return x == 0 || y == 0 || x == 11 || y == 11 ? 0xFF000000 : 0xFFFF0000;
            }
        }, false);
        icons[4] = picture(12, 12, new Pixels() {
            public int at(int x, int y) {
                return (x / 4 + y / 4) % 2 == 0 ? 0xFF0000FF : 0xFFFFFF00;
            }
        }, false);
        destination = new List("Destination", Choice.IMPLICIT, new String[] {"Moon", "Mars", "Ceres",
            "Europa, the icy moon of Jupiter with its ocean", "Titan", "Pluto"}, icons);
        destination.setFitPolicy(Choice.TEXT_WRAP_ON);
        destination.setCommandListener(this);
        display.setCurrent(destination);
        awaitShown(destination);
        awaitPainted();
        marker("@l0");
        synchronized (destination) {
            while (!listDone) {
                destination.wait();
            }
        }
        awaitPainted();
        marker("@l1");
    }

    /** The select command: the chosen element is printed; the form follows. */
    private void selected() {
        int i = destination.getSelectedIndex();
        System.out.println("list " + i + " " + destination.getString(i) + " selected " + i);
    }

    // ----- Phase 6: the form -----

    private void form() throws InterruptedException {
        form = new Form("Pilot");
        thrust = new Gauge("Thrust", true, 5, 2);
        form.append(thrust);
        items[0] = new StringItem("Score", String.valueOf(score));
        items[1] = new TextField("Name", "pilot", 16, TextField.ANY);
        ChoiceGroup ship = new ChoiceGroup("Ship", Choice.EXCLUSIVE, new String[] {"Arrow", "Comet", "Nova"}, null);
        ship.setSelectedIndex(1, true);
        items[2] = ship;
        items[3] = new ChoiceGroup("Cargo", Choice.MULTIPLE, new String[] {"Ore", "Ice", "Fuel"}, null);
        items[4] = new Gauge("Fuel", false, 10, 7);
        DateField date = new DateField("Date", DateField.DATE, TimeZone.getTimeZone("GMT"));
        date.setDate(new Date(20000L * 86400000L));
        items[5] = date;
        items[6] = new ImageItem("Badge", picture(8, 8, new Pixels() {
            public int at(int x, int y) {
                return (x + y) % 2 == 0 ? 0xFF0000FF : 0xFFFFFFFF;
            }
        }, false), Item.LAYOUT_CENTER, "badge");
        items[7] = new Spacer(10, 4);
        for (int i = 0; i < items.length; i++) {
            form.append(items[i]);
        }
        state = new Command("State", Command.SCREEN, 1);
        quit = new Command("Quit", Command.EXIT, 1);
        form.addCommand(state);
        form.addCommand(quit);
        form.setCommandListener(this);
        form.setItemStateListener(this);
        display.setCurrent(form);
        awaitShown(form);
        awaitPainted();
        System.out.println("form " + form.size() + " items");
        marker("@f0");
        synchronized (keys) {
            while (!thrustReached) {
                keys.wait();
            }
        }
        awaitPainted();
        marker("@h0");
        awaitEdits(2);
        awaitPainted();
        TextField name = (TextField) items[1];
        System.out.println("state " + name.getLabel() + " " + name.getString());
        marker("@f1");
        printChanges();
        editDate();
    }

    /**
     * The date step: at "@f1" the driver focuses the DateField and opens
     * its editor (DOWN, SELECT); once what those keys caused has run (the
     * first serial call runs after the keys, the second after the events
     * they made), "@d0" lets it move the day and save (RIGHT, the right
     * soft key); the state listener prints the new value, and "@d1" comes
     * once the Form is painted again.
     */
    private void editDate() throws InterruptedException {
        awaitPainted();
        awaitPainted();
        marker("@d0");
        synchronized (dates) {
            while (dates.isEmpty()) {
                dates.wait();
            }
        }
        awaitPainted();
        synchronized (form) {
            formDone = true;
        }
        marker("@d1");
    }

    public void commandAction(Command c, Displayable d) {
        if (c == go) {
            synchronized (keys) {
                launched = true;
                keys.notifyAll();
            }
        } else if (c == List.SELECT_COMMAND && d == destination) {
            selected();
            synchronized (destination) {
                listDone = true;
                destination.notifyAll();
            }
        } else if (c == done) {
            edited();
        } else if (c == state) {
            printItems();
            marker("@f2");
        } else if (c == quit) {
            System.out.println("quit");
            synchronized (form) {
                if (!formDone) {
                    // Before the date is saved: the MIDlet ends here.
                    notifyDestroyed();
                    return;
                }
                quitted = true;
                form.notifyAll();
            }
        } else if (c == hangarState) {
            System.out.println("hangar " + wing.getString(wing.getSelectedIndex()));
            marker("@k1");
        } else if (c == reset) {
            System.out.println("reset");
        } else if (c == leave) {
            System.out.println("leave");
            notifyDestroyed();
        }
    }

    /** Prints each choice group change once painted, then a marker "@sN". */
    private void printChanges() throws InterruptedException {
        for (int n = 0; n < CHANGES; n++) {
            String line;
            synchronized (changes) {
                while (changes.isEmpty()) {
                    changes.wait();
                }
                line = (String) changes.elementAt(0);
                changes.removeElementAt(0);
            }
            awaitPainted();
            System.out.println(line);
            marker("@s" + n);
        }
    }

    /** A choice group's selected elements, by their strings. */
    private static String value(Item item) {
        ChoiceGroup g = (ChoiceGroup) item;
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < g.size(); i++) {
            if (g.isSelected(i)) {
                b.append(b.length() > 0 ? "," : "").append(g.getString(i));
            }
        }
        return b.length() > 0 ? b.toString() : "-";
    }

    private void printItems() {
        System.out.println("Gauge " + thrust.getLabel() + " " + thrust.getValue() + "/" + thrust.getMaxValue()
            + " interactive " + thrust.isInteractive());
        StringItem s = (StringItem) items[0];
        System.out.println("StringItem " + s.getLabel() + " " + s.getText());
        TextField t = (TextField) items[1];
        System.out.println("TextField " + t.getLabel() + " " + t.getString() + " size " + t.size() + " max "
            + t.getMaxSize() + " constraints " + t.getConstraints());
        ChoiceGroup g = (ChoiceGroup) items[2];
        System.out.println("ChoiceGroup " + g.getLabel() + " " + g.size() + " selected " + g.getSelectedIndex()
            + " " + g.getString(g.getSelectedIndex()));
        System.out.println("ChoiceGroup " + items[3].getLabel() + " " + value(items[3]));
        Gauge f = (Gauge) items[4];
        System.out.println("Gauge " + f.getLabel() + " " + f.getValue() + "/" + f.getMaxValue() + " interactive "
            + f.isInteractive());
        DateField d = (DateField) items[5];
        System.out.println("DateField " + d.getLabel() + " " + d.getDate().getTime() + " mode " + d.getInputMode());
        ImageItem i = (ImageItem) items[6];
        System.out.println("ImageItem " + i.getLabel() + " " + i.getImage().getWidth() + "x" + i.getImage().getHeight()
            + " layout " + i.getLayout() + " alt " + i.getAltText());
        Spacer p = (Spacer) items[7];
        System.out.println("Spacer " + p.getMinimumWidth() + "x" + p.getMinimumHeight());
    }

    // ----- Phase 7: the hangar: the command menu and a pop-up list -----

    /** Set once the Form's date is saved: its "Quit" then leads here (guarded by form). */
    private boolean formDone;
    /** Set once the Form's "Quit" ran after that (guarded by form). */
    private boolean quitted;
    private Form hangar;
    private ChoiceGroup wing;
    private Command hangarState;
    private Command reset;
    private Command leave;
    /** Set once the user changed the wing (guarded by wing). */
    private boolean wingChanged;

    private void awaitQuit() throws InterruptedException {
        synchronized (form) {
            while (!quitted) {
                form.wait();
            }
        }
    }

    /**
     * A Form with a POPUP group "Wing" and three commands: "State" and
     * "Reset" share the left soft key ("Menu"), "Quit" takes the right one.
     * At "@k0" the driver opens the menu; "@m0" comes once the menu covers
     * the Form (it is not shown from the menu's first paint on); digit 1
     * fires "State" ("@k1"). Then down focuses "Wing", select opens it, down
     * and select choose "Swept": its state line, and "@w1" once the Form is
     * painted again; "Quit" ends the MIDlet.
     */
    private void hangar() throws InterruptedException {
        hangar = new Form("Hangar");
        wing = new ChoiceGroup("Wing", Choice.POPUP, new String[] {"Delta", "Swept", "Straight"}, null);
        hangar.append(wing);
        hangarState = new Command("State", Command.SCREEN, 1);
        reset = new Command("Reset", Command.SCREEN, 2);
        leave = new Command("Quit", Command.EXIT, 1);
        hangar.addCommand(hangarState);
        hangar.addCommand(reset);
        hangar.addCommand(leave);
        hangar.setCommandListener(this);
        hangar.setItemStateListener(this);
        display.setCurrent(hangar);
        awaitShown(hangar);
        awaitPainted();
        marker("@k0");
        while (hangar.isShown()) {
            Thread.yield();
        }
        marker("@m0");
        synchronized (wing) {
            while (!wingChanged) {
                wing.wait();
            }
        }
        awaitPainted();
        System.out.println("state " + wing.getLabel() + " " + wing.getSelectedIndex());
        marker("@w1");
    }
}
