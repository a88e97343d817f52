package javax.microedition.lcdui;

import com.vostel.joe.JoeCommandMenu;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeMIDP;
import com.vostel.micro.SystemOption;
import com.vostel.micro.ui.ApplicationHooks;
import com.vostel.micro.ui.ScreenHooks;
import java.util.Timer;
import java.util.TimerTask;
import java.util.Vector;
import javax.microedition.midlet.MIDlet;

/**
 * The display of one MIDlet: what it shows, its repaints, its serial calls
 * and the device functions around the screen.
 *
 * Invariants:
 * - One Display per MIDlet; the active display is the one that last showed
 *   a displayable, and only it receives the handler's events.
 * - The requested displayable (getCurrent) is switched to on the event
 *   thread, in the order of the requests; until the first request the
 *   application's null displayable (a white canvas) is shown.
 * - Repaint requests are united into one region with one repaint event
 *   pending; a paint runs between the screen lock and unlock(true) through
 *   the display Graphics, and paints run one at a time. A canvas paints
 *   with the region as clip; a screen is laid out first (before the lock),
 *   then the toolkit's screen context is made afresh and the whole screen
 *   painted.
 * - Keys come with their kind and the platform's number: a canvas gets
 *   presses, releases and repeats as key codes, a screen every kind.
 * - Serial calls run in the order given, after the pending repaint.
 * - One timer serves the display: an alert's timeout, and while the shown
 *   screen has a ticker or a running gauge, the animation task, which
 *   every ANIMATION_PERIOD ms asks for one step (a serial call, at most one
 *   waiting) that moves them on the event thread.
 */
public class Display {
    public static final int LIST_ELEMENT = 1;
    public static final int CHOICE_GROUP_ELEMENT = 2;
    public static final int ALERT = 3;
    public static final int COLOR_BACKGROUND = 0;
    public static final int COLOR_FOREGROUND = 1;
    public static final int COLOR_HIGHLIGHTED_BACKGROUND = 2;
    public static final int COLOR_HIGHLIGHTED_FOREGROUND = 3;
    public static final int COLOR_BORDER = 4;
    public static final int COLOR_HIGHLIGHTED_BORDER = 5;

    /** Colours the device shows (15-bit colour). */
    private static final int COLOR_COUNT = 32768;
    private static final int RGB_MASK = 0xFFFFFF;
    /** The side of the images of list and choice-group elements. */
    private static final int ELEMENT_IMAGE_SIZE = 16;

    /** The MIDP event types this class posts: {3, type, ...}. */
    static final int EVENT_SET_CURRENT = 1;
    static final int EVENT_COMMAND = 2;
    static final int EVENT_OVER_DONE = 3;
    /** A toolkit event held while a system dialog had the screen. */
    static final int EVENT_TOOLKIT_LATER = 4;
    /** The turn of the next key held during the start (UiEventHandler). */
    static final int EVENT_HELD_KEY = 5;

    /** The kinds of key events: pressed, released, repeated, and clicked (posted just before a release). */
    static final int KEY_PRESSED = 0;
    static final int KEY_RELEASED = 1;
    static final int KEY_REPEATED = 2;
    static final int KEY_CLICKED = 3;

    /** The animation task's period, in milliseconds. */
    private static final int ANIMATION_PERIOD = 150;

    private static final Vector displays = new Vector();
    private static Display active;
    /** The screen sizes: [mode][0 width, 1 height], mode 1 full screen; 0 while unknown. */
    private static final int[][] sizes = new int[2][2];

    private final MIDlet midlet;
    private final Graphics graphics;
    private final Object paintLock = new Object();
    private final Vector serialCalls = new Vector();
    private boolean serialPosted;
    /** The last displayable asked for, null before the first request. */
    private Displayable requested;
    /** The displayable on the screen (the event thread's). */
    private Displayable shownDisplayable;
    private boolean repaintPending;
    private int repaintX0;
    private int repaintY0;
    private int repaintX1;
    private int repaintY1;
    private Thread painter;
    /** What the displayable shown over another returns to, null while none is shown. */
    private Displayable overReturn;
    /** Counts the showings, so that a late alert timeout finds its alert gone. */
    private int overShowing;
    private Timer timer;
    /** Moves the shown screen's ticker and running gauges; null while it has none (guarded by this). */
    private TimerTask animation;
    /** True while a step the animation task asked for waits among the serial calls (guarded by this). */
    private boolean stepPosted;
    /**
     * One step of the shown screen's animation, run as a serial call: on
     * the event thread, between paints, as every other call into the
     * toolkit from the display.
     */
    private final Runnable animationStep = new Runnable() {
        public void run() {
            synchronized (Display.this) {
                stepPosted = false;
            }
            Displayable shown = shownDisplayable;
            if (shown instanceof Screen && shown.shown) {
                ((Screen) shown).animate();
            }
        }
    };
    private boolean applicationShown;
    private boolean applicationPainted;
    /**
     * The command menu over the shown displayable (its owner), null while
     * none is open. From its first paint on the owner counts as not shown;
     * while it is open every key goes to it and paints paint it.
     */
    private JoeCommandMenu menu;
    private Displayable menuOwner;
    private Command[] menuCommands;
    private boolean menuPainted;
    /** The left soft key went down with no menu open: its release opens one. */
    private boolean menuKeyDown;
    /** A system dialog has the screen: nothing paints, regions stay pending (paintLock). */
    private boolean taken;

    static {
        nCreateNullDisplayableList();
        ScreenHooks.install(new ScreenHooks() {
            public void takeScreen() {
                Display d = active();
                if (d != null) {
                    d.take();
                }
            }

            public void giveScreen() {
                Display d = active();
                if (d != null) {
                    d.give();
                }
            }

            public void handLater(int[] words) {
                UiEventHandler.post(EVENT_TOOLKIT_LATER, UiEventHandler.name(new Object[] {words}), 0, 0, 0);
            }
        });
    }

    private Display(MIDlet midlet) {
        this.midlet = midlet;
        boolean full = Displayable.nativeGetFullScreenMode();
        learnSize(full);
        int mode = full ? 1 : 0;
        graphics = Graphics.forDisplay(sizes[mode][0], sizes[mode][1]);
    }

    public static Display getDisplay(MIDlet m) {
        if (m == null) {
            throw new NullPointerException();
        }
        synchronized (displays) {
            for (int i = 0; i < displays.size(); i++) {
                Display d = (Display) displays.elementAt(i);
                if (d.midlet == m) {
                    return d;
                }
            }
            Display d = new Display(m);
            displays.addElement(d);
            if (active == null) {
                active = d;
                ApplicationHooks hooks = ApplicationHooks.get();
                if (hooks != null) {
                    d.post(hooks.nullDisplayable(), null);
                }
            }
            return d;
        }
    }

    public Displayable getCurrent() {
        Displayable d;
        synchronized (this) {
            d = requested != null ? requested : shownDisplayable;
        }
        return nIsApplicationDisplayable(d) ? d : null;
    }

    /**
     * Shows next once the events before this request have been handled;
     * null is ignored. An alert shows over what is shown then and returns
     * to it.
     */
    public void setCurrent(Displayable nextDisplayable) {
        if (nextDisplayable == null) {
            return;
        }
        request(nextDisplayable, null);
    }

    /** Shows alert, then nextDisplayable once the alert is dismissed or timed out. */
    public void setCurrent(Alert alert, Displayable nextDisplayable) {
        if (alert == null || nextDisplayable == null) {
            throw new NullPointerException();
        }
        if (nextDisplayable instanceof Alert) {
            throw new IllegalArgumentException();
        }
        request(alert, nextDisplayable);
    }

    /**
     * Shows the screen holding item, focuses the item and scrolls to it;
     * IllegalStateException when none or an alert holds it.
     */
    public void setCurrentItem(Item item) {
        Screen owner = item.owner;
        if (owner == null || owner instanceof Alert) {
            throw new IllegalStateException();
        }
        if (owner instanceof Form) {
            ((Form) owner).focusItem(item);
        }
        request(owner, null);
    }

    private void request(Displayable d, Displayable after) {
        synchronized (this) {
            requested = d;
        }
        post(d, after);
    }

    private void post(Displayable d, Displayable after) {
        UiEventHandler.post(EVENT_SET_CURRENT, UiEventHandler.name(new Object[] {this, d, after}), 0, 0, 0);
    }

    public boolean isColor() {
        return true;
    }

    public int numColors() {
        return COLOR_COUNT;
    }

    public int numAlphaLevels() {
        return nGetVideoWord3();
    }

    public int getColor(int colorSpecifier) {
        return systemColor(colorSpecifier);
    }

    /** The colour of a specifier (COLOR_BACKGROUND ...), as getColor answers it. */
    static int systemColor(int colorSpecifier) {
        switch (colorSpecifier) {
        case COLOR_BACKGROUND:
        case COLOR_HIGHLIGHTED_FOREGROUND:
            return color("midp_screen_background", 0xFFFFFF);
        case COLOR_FOREGROUND:
        case COLOR_BORDER:
            return color("midp_screen_foreground", 0);
        case COLOR_HIGHLIGHTED_BACKGROUND:
        case COLOR_HIGHLIGHTED_BORDER:
            return color("midp_screen_linked_color", 0x0000FF);
        default:
            throw new IllegalArgumentException();
        }
    }

    public int getBorderStyle(boolean highlighted) {
        return highlighted ? Graphics.DOTTED : Graphics.SOLID;
    }

    public int getBestImageWidth(int imageType) {
        return bestImageSize(imageType, true);
    }

    public int getBestImageHeight(int imageType) {
        return bestImageSize(imageType, false);
    }

    /** Element images a square of ELEMENT_IMAGE_SIZE; alert images the screen's width and half its height. */
    private static int bestImageSize(int imageType, boolean width) {
        if (imageType == LIST_ELEMENT || imageType == CHOICE_GROUP_ELEMENT) {
            return ELEMENT_IMAGE_SIZE;
        }
        if (imageType == ALERT) {
            return width ? screenWidth(false) : screenHeight(false) / 2;
        }
        throw new IllegalArgumentException();
    }

    public boolean flashBacklight(int duration) {
        if (duration < 0) {
            throw new IllegalArgumentException();
        }
        return duration == 0 ? nStopBacklight() : nFlashBacklight(duration);
    }

    public boolean vibrate(int duration) {
        if (duration < 0) {
            throw new IllegalArgumentException();
        }
        return duration == 0 ? nStopVibration() : nVibrate(duration);
    }

    public void callSerially(Runnable r) {
        boolean post = false;
        synchronized (serialCalls) {
            serialCalls.addElement(r);
            if (!serialPosted) {
                serialPosted = true;
                post = true;
            }
        }
        if (post) {
            UiEventHandler.postSerialEvent();
        }
    }

    // ---- the package's view ----

    /** The display showing d in the foreground, or null. */
    static Display showing(Displayable d) {
        Display display;
        synchronized (displays) {
            display = active;
        }
        // Covered by its menu, d is still the one the display shows.
        boolean shown = display != null && (d.shown || display.menuOwner == d);
        return shown && display.shownDisplayable == d ? display : null;
    }

    /** The active display, or null before any. */
    static Display active() {
        synchronized (displays) {
            return active;
        }
    }

    static int screenWidth(boolean fullScreen) {
        return knownSize(fullScreen ? 1 : 0, 0);
    }

    static int screenHeight(boolean fullScreen) {
        return knownSize(fullScreen ? 1 : 0, 1);
    }

    /** The size of the mode: as the screen last had it there, else as the display back end gives it. */
    private static int knownSize(int mode, int dimension) {
        synchronized (sizes) {
            if (sizes[mode][0] == 0) {
                int[] size = Canvas.modeSize(mode == 1);
                sizes[mode][0] = size[0];
                sizes[mode][1] = size[1];
            }
            return sizes[mode][dimension];
        }
    }

    /** Reads the screen's size in the mode it is in. */
    private static int[] learnSize(boolean fullScreen) {
        int[] size = Canvas.screenSize();
        synchronized (sizes) {
            sizes[fullScreen ? 1 : 0][0] = size[0];
            sizes[fullScreen ? 1 : 0][1] = size[1];
        }
        return size;
    }

    /** An option's text, or otherwise when it is not set. */
    static String option(String key, String otherwise) {
        String value = SystemOption.getOption(key);
        return value != null ? value : otherwise;
    }

    /** An option's colour, written "0x" and up to eight hexadecimal digits, as 0xRRGGBB; otherwise when malformed. */
    private static int color(String key, int otherwise) {
        String text = option(key, "");
        if (text.length() < 3 || text.length() > 10 || !text.startsWith("0x")) {
            return otherwise;
        }
        int value = 0;
        for (int i = 2; i < text.length(); i++) {
            int digit = Character.digit(text.charAt(i), 16);
            if (digit < 0) {
                return otherwise;
            }
            value = (value << 4) | digit;
        }
        return value & RGB_MASK;
    }

    /** Adds the rectangle to the pending repaint, posting the repaint event when none is pending. */
    void repaint(int x, int y, int width, int height) {
        if (width <= 0 || height <= 0) {
            return;
        }
        int x1 = saturatedSum(x, width);
        int y1 = saturatedSum(y, height);
        boolean post = false;
        synchronized (this) {
            if (!repaintPending) {
                repaintPending = true;
                repaintX0 = x;
                repaintY0 = y;
                repaintX1 = x1;
                repaintY1 = y1;
                post = true;
            } else {
                repaintX0 = Math.min(repaintX0, x);
                repaintY0 = Math.min(repaintY0, y);
                repaintX1 = Math.max(repaintX1, x1);
                repaintY1 = Math.max(repaintY1, y1);
            }
        }
        if (post) {
            UiEventHandler.setRepaintPending(true);
        }
    }

    private static int saturatedSum(int a, int b) {
        long sum = (long) a + b;
        return sum > Integer.MAX_VALUE ? Integer.MAX_VALUE : (int) sum;
    }

    /** Paints the pending region now, in the caller, and withdraws its event. */
    void serviceRepaints() {
        synchronized (this) {
            if (!repaintPending) {
                return;
            }
        }
        UiEventHandler.setRepaintPending(false);
        paintPending();
    }

    /** Paints the pending region, if any, unless this thread is painting already. */
    void paintPending() {
        if (painter == Thread.currentThread()) {
            return;
        }
        synchronized (paintLock) {
            int x0;
            int y0;
            int x1;
            int y1;
            Displayable shown = shownDisplayable;
            if (taken || shown instanceof Screen && ((Screen) shown).coversScreen()) {
                // A system dialog or the editor owns the screen: the region stays pending until it closes.
                return;
            }
            synchronized (this) {
                if (!repaintPending) {
                    return;
                }
                repaintPending = false;
                x0 = repaintX0;
                y0 = repaintY0;
                x1 = repaintX1;
                y1 = repaintY1;
            }
            if (menu != null) {
                paintMenu();
                return;
            }
            Displayable d = shownDisplayable;
            if (d == null || !d.shown) {
                return;
            }
            painter = Thread.currentThread();
            tellSize(d);
            if (d instanceof Screen) {
                layOut((Screen) d);
            }
            OnScreenGraphics.lock();
            try {
                if (d instanceof Canvas) {
                    graphics.reset(x0, y0, x1 - x0, y1 - y0);
                    ((Canvas) d).callPaint(graphics);
                } else {
                    JoeComponent.nativeUIGraphicsInit();
                    graphics.reset(0, 0, graphics.WIDTH, graphics.HEIGHT);
                    ((Screen) d).paintScreen(graphics);
                }
            } catch (Throwable e) {
                e.printStackTrace();
            } finally {
                OnScreenGraphics.unlock(true);
                painter = null;
            }
            if (applicationShown && !applicationPainted) {
                applicationPainted = true;
                UiEventHandler.applicationPainted();
            }
        }
    }

    /**
     * Paints the open menu over the whole screen (in the paint lock). The
     * screen context is made afresh first: a canvas has no screen paint
     * pass, and the menu must see the screen mode in force. After the
     * first paint the owner stops being shown.
     */
    private void paintMenu() {
        JoeCommandMenu m = menu;
        painter = Thread.currentThread();
        OnScreenGraphics.lock();
        try {
            JoeComponent.nativeUIGraphicsInit();
            if (!menuPainted) {
                m.setLocation(0, 0);
                m.setSize(graphics.WIDTH, graphics.HEIGHT);
                m.show();
                m.setState(JoeComponent.STATE_FOCUSED);
            }
            m.paint();
        } catch (Throwable e) {
            e.printStackTrace();
        } finally {
            OnScreenGraphics.unlock(true);
            painter = null;
        }
        if (!menuPainted) {
            menuPainted = true;
            cover(menuOwner, false);
        }
    }

    /** The left key's menu of d opens; without the toolkit, no menu and a trace line. */
    private void openMenu(Displayable d) {
        if (menu != null || d.menuCommands.length == 0) {
            return;
        }
        if (!JoeComponent.isStarted()) {
            System.out.println("Display: no command menu, the toolkit did not start");
            return;
        }
        Command[] commands = d.menuCommands;
        JoeCommandMenu m = new JoeCommandMenu(JoeMIDP.OWNER_COMMAND_MENU);
        for (int i = 0; i < commands.length; i++) {
            String label = commands[i].getLongLabel();
            m.insert(i);
            m.setItemText(i, label != null ? label : commands[i].getLabel());
        }
        m.setListener(new JoeEventListener() {
            public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
                menuEvent(source, code, p1);
            }
        });
        synchronized (paintLock) {
            menu = m;
            menuOwner = d;
            menuCommands = commands;
            menuPainted = false;
        }
        repaintAll();
    }

    /** The menu's choice (row index) or its close, on the event thread. */
    private void menuEvent(JoeComponent source, int code, int row) {
        if (source != menu) {
            return;
        }
        Displayable owner = menuOwner;
        Command[] commands = menuCommands;
        if (code == JoeCommandMenu.VALUE_CHANGED && row >= 0 && row < commands.length) {
            closeMenu();
            fireLater(commands[row], owner, owner.commandItem(commands[row]));
        } else if (code == JoeCommandMenu.CLOSED) {
            closeMenu();
        }
    }

    /** Closes the open menu without a choice: the owner is shown again, its soft keys applied. */
    void closeMenu() {
        JoeCommandMenu m;
        Displayable owner;
        boolean painted;
        synchronized (paintLock) {
            m = menu;
            if (m == null) {
                return;
            }
            owner = menuOwner;
            painted = menuPainted;
            menu = null;
            menuOwner = null;
            menuCommands = null;
            menuPainted = false;
            m.hide();
            m.destroy();
        }
        if (owner == shownDisplayable) {
            if (painted) {
                cover(owner, true);
            }
            owner.applySoftKeys();
            repaintAll();
        }
    }

    /**
     * A system dialog takes the screen (any thread): a paint in progress
     * ends first, later ones wait; a full-screen displayable's mode gives
     * way to the normal one, so that the dialog's soft keys show.
     */
    private void take() {
        synchronized (paintLock) {
            taken = true;
            if (Displayable.nativeGetFullScreenMode()) {
                Displayable.nativeSetFullScreenMode(false);
            }
        }
    }

    /** The system dialog gives the screen back: the displayable's mode, soft keys and a whole repaint. */
    private void give() {
        synchronized (paintLock) {
            taken = false;
        }
        applyScreenMode();
        Displayable d = shownDisplayable;
        if (d != null) {
            nResetSoftkeyOps();
            d.applySoftKeys();
        }
        repaintAll();
        UiEventHandler.setRepaintPending(true);
    }

    /** The displayable shown again (true) or covered (false) while it stays current. */
    private void cover(Displayable d, boolean shown) {
        if (d == null || d != shownDisplayable || d.shown == shown) {
            return;
        }
        d.shown = shown;
        if (d instanceof Canvas) {
            if (shown) {
                ((Canvas) d).callShowNotify();
            } else {
                ((Canvas) d).callHideNotify();
            }
        } else if (shown) {
            ((Screen) d).showScreen();
        } else {
            ((Screen) d).hideScreen();
        }
    }

    /** A screen lays out its content before the lock, when it must; a failure is printed. */
    private static void layOut(Screen s) {
        try {
            s.layOut();
        } catch (Throwable e) {
            e.printStackTrace();
        }
    }

    /** The serial-call event: the pending repaint, then the calls given so far, in order. */
    void runSerialCalls() {
        Runnable[] calls;
        synchronized (serialCalls) {
            serialPosted = false;
            calls = new Runnable[serialCalls.size()];
            serialCalls.copyInto(calls);
            serialCalls.removeAllElements();
        }
        paintPending();
        for (int i = 0; i < calls.length; i++) {
            try {
                calls[i].run();
            } catch (Throwable e) {
                e.printStackTrace();
            }
        }
    }

    /**
     * The set-current event (on the event thread): shows d. A displayable
     * shown over another (an alert) returns to after, or without one to
     * what it covers; when it covers another such displayable, to what
     * that one would have returned to.
     */
    void show(Displayable d, Displayable after) {
        ApplicationHooks hooks = ApplicationHooks.get();
        boolean over = hooks != null && !hooks.needsNullDisplayable(d);
        Displayable beneath = shownDisplayable;
        if (over && after == null) {
            after = beneath == d ? overReturn : beneath;
            if (after != null && hooks != null && !hooks.needsNullDisplayable(after)) {
                after = overReturn;
            }
        }
        overReturn = over ? after : null;
        overShowing++;
        show(d);
        if (d instanceof Alert) {
            Alert alert = (Alert) d;
            if (alert.getType() != null) {
                alert.getType().playSound(this);
            }
            int timeout = alert.getTimeout();
            if (timeout != Alert.FOREVER) {
                scheduleAlertEnd(timeout);
            }
        }
    }

    /** After timeout ms, the alert shown now (if it still is) returns. */
    private void scheduleAlertEnd(int timeout) {
        final int showing = overShowing;
        timer().schedule(new TimerTask() {
            public void run() {
                UiEventHandler.post(EVENT_OVER_DONE, UiEventHandler.name(new Object[] {Display.this, new Integer(showing)}),
                        0, 0, 0);
            }
        }, timeout);
    }

    private synchronized Timer timer() {
        if (timer == null) {
            timer = new Timer();
        }
        return timer;
    }

    /** The displayable on the screen, or null before the first. */
    Displayable shownDisplayable() {
        return shownDisplayable;
    }

    /**
     * Starts the animation task while the shown screen has something to
     * move, stops it when not: called as the shown displayable or what it
     * moves changes.
     */
    void animationChanged() {
        Displayable d = shownDisplayable;
        boolean moves = d instanceof Screen && d.shown && ((Screen) d).animates();
        synchronized (this) {
            if (moves == (animation != null)) {
                return;
            }
            if (!moves) {
                animation.cancel();
                animation = null;
                return;
            }
            animation = new TimerTask() {
                public void run() {
                    synchronized (Display.this) {
                        if (stepPosted) {
                            return;
                        }
                        stepPosted = true;
                    }
                    callSerially(animationStep);
                }
            };
            timer().scheduleAtFixedRate(animation, ANIMATION_PERIOD, ANIMATION_PERIOD);
        }
    }

    /** The over-event of showing (an alert's timeout or dismissal): back to what it returns to. */
    void overDone(int showing) {
        if (showing == overShowing && overReturn != null) {
            synchronized (this) {
                if (requested == shownDisplayable) {
                    requested = overReturn;
                }
            }
            show(overReturn, null);
        }
    }

    /** Shows d in place of the shown displayable. */
    private void show(Displayable d) {
        synchronized (displays) {
            active = this;
        }
        Displayable old = shownDisplayable;
        if (old == d) {
            return;
        }
        closeMenu();
        if (old != null) {
            old.shown = false;
            if (old instanceof Canvas) {
                ((Canvas) old).callHideNotify();
            } else {
                ((Screen) old).hideScreen();
            }
        }
        shownDisplayable = d;
        nResetSoftkeyOps();
        d.applySoftKeys();
        d.shown = true;
        applyScreenMode();
        tellSize(d);
        if (d instanceof Canvas) {
            ((Canvas) d).callShowNotify();
        } else {
            ((Screen) d).showScreen();
        }
        repaintAll();
        animationChanged();
        if (!applicationShown && nIsApplicationDisplayable(d)) {
            applicationShown = true;
        }
    }

    /** True once a displayable of the application has been shown and painted. */
    boolean showsApplication() {
        return applicationPainted;
    }

    /** Switches the screen to the shown displayable's mode and reports a new size. */
    void applyScreenMode() {
        Displayable d = shownDisplayable;
        if (d == null) {
            return;
        }
        if (Displayable.nativeGetFullScreenMode() != d.fullScreen) {
            Displayable.nativeSetFullScreenMode(d.fullScreen);
        }
        sizeChanged(learnSize(Displayable.nativeGetFullScreenMode()));
    }

    /** The size-changed event: the screen's size is read again. */
    void screenResized() {
        sizeChanged(learnSize(Displayable.nativeGetFullScreenMode()));
    }

    /**
     * The screen has the size: the display Graphics follows it, and a shown
     * displayable that was told of another size is painted anew (told of
     * this one first, see tellSize).
     */
    private void sizeChanged(int[] size) {
        graphics.WIDTH = size[0];
        graphics.HEIGHT = size[1];
        Displayable d = shownDisplayable;
        if (d != null && (d.knownWidth != size[0] || d.knownHeight != size[1])) {
            repaintAll();
        }
    }

    /**
     * Calls d's sizeChanged when the screen's size is not the one it was
     * last told of: once as it is shown (before showNotify, however often
     * its size changed while hidden) and, while shown, before its next
     * paint, in the painting thread.
     */
    private void tellSize(Displayable d) {
        int width = graphics.WIDTH;
        int height = graphics.HEIGHT;
        if (d.knownWidth == width && d.knownHeight == height) {
            return;
        }
        d.knownWidth = width;
        d.knownHeight = height;
        try {
            d.sizeChanged(width, height);
        } catch (Throwable e) {
            e.printStackTrace();
        }
    }

    private void repaintAll() {
        repaint(0, 0, graphics.WIDTH, graphics.HEIGHT);
    }

    /**
     * A toolkit event: a repaint request or the end of editing repaints the
     * shown screen whole before the handler runs; the synchronous-call
     * queue's wake only repaints; every other event runs its handler.
     */
    void toolkitEvent(JoeGUIEvent e) {
        int code = e.code();
        if (code == JoeGUIEvent.REPAINT && !e.isSyncWake() && paintAlone(e.peer())) {
            e.run();
            return;
        }
        if (e.isSyncWake() || code == JoeGUIEvent.REPAINT || code == JoeGUIEvent.EDIT_ENDED) {
            if (shownDisplayable instanceof Screen) {
                repaintAll();
            }
            if (e.isSyncWake()) {
                return;
            }
        }
        e.run();
    }

    /**
     * A repaint request of a peer that the shown screen lets paint alone
     * (a ticker's or a running gauge's step): the peer is painted over
     * what shows, unless a whole paint is pending. True when it was.
     */
    private boolean paintAlone(JoeComponent peer) {
        Displayable d = shownDisplayable;
        if (peer == null || !(d instanceof Screen) || !d.shown) {
            return false;
        }
        synchronized (this) {
            if (repaintPending) {
                return true;
            }
        }
        Screen s = (Screen) d;
        synchronized (paintLock) {
            if (menu != null || s.coversScreen()) {
                // A menu or an editor owns the screen: what shows beneath is painted when it goes.
                return true;
            }
            synchronized (s.lock) {
                if (!s.layoutValid || !s.paintsAlone(peer)) {
                    return false;
                }
            }
            painter = Thread.currentThread();
            OnScreenGraphics.lock();
            try {
                JoeComponent.nativeUIGraphicsInit();
                peer.paint();
            } catch (Throwable t) {
                t.printStackTrace();
            } finally {
                OnScreenGraphics.unlock(true);
                painter = null;
            }
        }
        return true;
    }

    /**
     * The editor over d closed: d's soft keys come back and it is painted
     * whole, with whatever was held pending meanwhile.
     */
    void editorClosed(Displayable d) {
        if (d != shownDisplayable) {
            return;
        }
        d.applySoftKeys();
        repaintAll();
        UiEventHandler.setRepaintPending(true);
    }

    /** The shown displayable's commands changed. */
    void commandsChanged(Displayable d) {
        if (d == menuOwner) {
            closeMenu();
        }
        if (d == shownDisplayable) {
            d.applySoftKeys();
        }
    }

    /** The display is given back (true) or taken (false). */
    void foreground(boolean given) {
        if (!given) {
            closeMenu();
        }
        Displayable d = shownDisplayable;
        if (d == null || d.shown == given) {
            return;
        }
        d.shown = given;
        if (d instanceof Canvas) {
            if (given) {
                ((Canvas) d).callShowNotify();
            } else {
                ((Canvas) d).callHideNotify();
            }
        } else if (given) {
            ((Screen) d).showScreen();
        } else {
            ((Screen) d).hideScreen();
        }
        if (given) {
            d.applySoftKeys();
            repaintAll();
        }
        animationChanged();
    }

    /**
     * A key event (kind 0 pressed, 1 released, 2 repeated, 3 clicked; number
     * the platform's key number) of the shown displayable: a soft key with a
     * command fires it on release, unless a screen's widget holds the soft
     * keys; the left soft key showing the command menu is the menu's. A
     * canvas gets kinds 0-2 with the key code, a screen every kind with the
     * number.
     */
    void key(int kind, int number) {
        JoeCommandMenu m = menu;
        if (m != null) {
            menuKeyDown = false;
            if (menuPainted) {
                m.key(kind, number);
            }
            return;
        }
        Displayable d = shownDisplayable;
        if (d == null || !d.shown) {
            return;
        }
        int keyCode = Displayable.translateKeyCode(number);
        Command command = null;
        boolean softKey = false;
        if (!(d instanceof Screen && ((Screen) d).holdsSoftKeys())) {
            if (keyCode == Displayable.softKeyCode(0)) {
                command = d.leftCommand;
                softKey = command != null || d.leftMenu;
            } else if (keyCode == Displayable.softKeyCode(1)) {
                command = d.rightCommand;
                softKey = command != null;
            }
        }
        if (softKey) {
            if (command != null && kind == KEY_RELEASED) {
                fireLater(command, d, d.commandItem(command));
            } else if (command == null && kind == KEY_PRESSED) {
                menuKeyDown = true;
            } else if (command == null && kind == KEY_RELEASED && menuKeyDown) {
                // Not the release of the key that closed the menu.
                menuKeyDown = false;
                openMenu(d);
            }
            return;
        }
        if (d instanceof Canvas) {
            if (kind != KEY_CLICKED) {
                ((Canvas) d).key(kind, keyCode);
            }
        } else {
            ((Screen) d).keyScreen(kind, number);
        }
    }

    /** Fires command of d, or of item when it is the item's, after the event in hand. */
    void fireLater(Command command, Displayable d, Item item) {
        UiEventHandler.post(EVENT_COMMAND, UiEventHandler.name(new Object[] {this, command, d, item}), 0, 0, 0);
    }

    /**
     * The command event: an item's command goes to its command listener;
     * otherwise the displayable's listener gets the command, and an alert
     * without a listener of its own is dismissed.
     */
    void fire(Command command, Displayable d, Item item) {
        if (item != null) {
            ItemCommandListener l = item.commandListener();
            if (l != null) {
                l.commandAction(command, item);
            }
            return;
        }
        CommandListener listener = d.commandListener;
        if (listener != null) {
            listener.commandAction(command, d);
        } else if (d instanceof Alert && d == shownDisplayable) {
            overDone(overShowing);
        }
    }

    private static native int nGetVideoWord3();

    private static native void nResetSoftkeyOps();

    /** Makes the null-displayable list: 0, or -1 when its first name could not be added. */
    private static native int nCreateNullDisplayableList();

    /** False for null and for an instance of a class on the null-displayable list. */
    private static native boolean nIsApplicationDisplayable(Displayable d);

    private static native int nZero();

    private static native boolean nFlashBacklight(int duration);

    private static native boolean nStopBacklight();

    private static native boolean nVibrate(int duration);

    private static native boolean nStopVibration();
}
