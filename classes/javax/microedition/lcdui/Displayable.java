package javax.microedition.lcdui;

import java.util.Vector;

/**
 * Something that can be shown on the display: its commands (each at most
 * once, in the order added), its command listener, title and ticker. While
 * shown, its commands sit on the soft keys: the first BACK, EXIT, CANCEL or
 * STOP command (in the platform's type order, then by priority) on the
 * right key, one other command on the left key, or with more than one the
 * command menu's label there.
 *
 * This class also holds the natives of the full-screen switch, the
 * soft-key bar and the key table.
 */
public abstract class Displayable {
    private static int[] typeOrder;
    private static final Command[] NO_COMMANDS = new Command[0];

    final Vector commands = new Vector();
    CommandListener commandListener;
    private String title;
    private Ticker ticker;
    /** True while a display shows this displayable in the foreground. */
    boolean shown;
    /** Full-screen mode (only a canvas asks for it). */
    boolean fullScreen;
    /** The size the application was last told of: at construction, then by sizeChanged. */
    int knownWidth;
    int knownHeight;
    /** The commands on the soft keys while shown; leftMenu when the left key shows the menu. */
    Command leftCommand;
    Command rightCommand;
    boolean leftMenu;
    /** The commands behind the left key's menu, in menu order; empty unless leftMenu. */
    Command[] menuCommands = NO_COMMANDS;

    Displayable() {
        knownWidth = Display.screenWidth(false);
        knownHeight = Display.screenHeight(false);
    }

    public String getTitle() {
        return title;
    }

    public void setTitle(String s) {
        title = s;
        titleChanged();
    }

    public Ticker getTicker() {
        return ticker;
    }

    public void setTicker(Ticker ticker) {
        this.ticker = ticker;
        tickerChanged();
    }

    public boolean isShown() {
        return shown;
    }

    public void addCommand(Command cmd) {
        if (cmd == null) {
            throw new NullPointerException();
        }
        synchronized (commands) {
            if (commands.contains(cmd)) {
                return;
            }
            commands.addElement(cmd);
        }
        commandsChanged();
    }

    public void removeCommand(Command cmd) {
        if (commands.removeElement(cmd)) {
            commandsChanged();
        }
    }

    public void setCommandListener(CommandListener l) {
        commandListener = l;
    }

    public int getWidth() {
        return Display.screenWidth(fullScreen);
    }

    public int getHeight() {
        return Display.screenHeight(fullScreen);
    }

    protected void sizeChanged(int w, int h) {
    }

    private void commandsChanged() {
        Display display = Display.showing(this);
        if (display != null) {
            display.commandsChanged(this);
        }
    }

    /** The title changed: a screen shows it; a canvas shows none. */
    void titleChanged() {
    }

    /** The ticker, or its text, changed: a screen shows it; a canvas shows none. */
    void tickerChanged() {
    }

    /** The commands of the focused item, which join the displayable's own; none here. */
    Command[] itemCommands() {
        return NO_COMMANDS;
    }

    /** The item whose command c is (a focused item's, not the displayable's own), or null. */
    Item commandItem(Command c) {
        return null;
    }

    /** The commands in the platform's type order, then by priority (stable). */
    Command[] sortedCommands() {
        if (typeOrder == null) {
            typeOrder = nGetCommandTypeOrder();
        }
        Command[] sorted;
        synchronized (commands) {
            Command[] extra = itemCommands();
            int own = commands.size();
            sorted = new Command[own + extra.length];
            commands.copyInto(sorted);
            for (int i = 0; i < extra.length; i++) {
                if (!commands.contains(extra[i])) {
                    sorted[own++] = extra[i];
                }
            }
            if (own < sorted.length) {
                Command[] fewer = new Command[own];
                System.arraycopy(sorted, 0, fewer, 0, own);
                sorted = fewer;
            }
        }
        for (int i = 1; i < sorted.length; i++) {
            Command c = sorted[i];
            int j = i;
            while (j > 0 && ranksBefore(c, sorted[j - 1])) {
                sorted[j] = sorted[j - 1];
                j--;
            }
            sorted[j] = c;
        }
        return sorted;
    }

    private static boolean ranksBefore(Command a, Command b) {
        int ra = typeOrder[a.getCommandType()];
        int rb = typeOrder[b.getCommandType()];
        return ra < rb || (ra == rb && a.getPriority() < b.getPriority());
    }

    private static boolean takesRightKey(Command c) {
        int type = c.getCommandType();
        return type == Command.BACK || type == Command.EXIT || type == Command.CANCEL || type == Command.STOP;
    }

    /** Puts the commands on the soft keys and shows their labels. */
    void applySoftKeys() {
        Command[] sorted = sortedCommands();
        Command right = null;
        Command left = null;
        Command[] behind = new Command[sorted.length];
        int others = 0;
        for (int i = 0; i < sorted.length; i++) {
            if (right == null && takesRightKey(sorted[i])) {
                right = sorted[i];
            } else {
                if (left == null) {
                    left = sorted[i];
                }
                behind[others++] = sorted[i];
            }
        }
        leftMenu = others > 1;
        menuCommands = new Command[leftMenu ? others : 0];
        System.arraycopy(behind, 0, menuCommands, 0, menuCommands.length);
        leftCommand = others == 1 ? left : null;
        rightCommand = right;
        nResetSoftkeyLabels();
        if (leftMenu) {
            nSetSoftkeyLabel(Display.option("midp_command_menu", ""), 0);
        } else if (leftCommand != null) {
            nSetSoftkeyLabel(leftCommand.getLabel(), 0);
        }
        if (rightCommand != null) {
            nSetSoftkeyLabel(rightCommand.getLabel(), 1);
        }
        nativePaintSoftkey();
    }

    /** The key code of the left (0) or right (1) soft key. */
    static int softKeyCode(int key) {
        return nGetCommandKey(key == 0 ? 100 : 104);
    }

    /** Switches the screen; the switch's result (1 done). */
    static native int nativeSetFullScreenMode(boolean on);

    /** The mode of the last successful switch. */
    static native boolean nativeGetFullScreenMode();

    private static native void nSetSoftkeyLabel(String label, int index);

    private static native void nResetSoftkeyLabels();

    static native void nativePaintSoftkey();

    static native void _setFocusState(int state);

    static native void _setScrollState(int state);

    static native void _setScrollPosition(int a, int b, int c, int d, int e);

    private static native int nGetCommandKey(int kind);

    private static native int[] nGetCommandTypeOrder();

    /** The key code of a platform key number. */
    static native int translateKeyCode(int platformNumber);

    /** The platform key number of a key code, -1 for none. */
    static native int _getPlatformKeyCode(int keyCode);

    private static native int nGetExtensionBase();

    private static native boolean nIsFalse();

    private static native void nIgnore(int value);
}
