package javax.microedition.lcdui;

import com.vostel.joe.JoeButton;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeLabel;
import com.vostel.joe.JoeList;
import com.vostel.joe.JoeMIDP;
import java.util.Vector;

/**
 * Something a Form (or, for a Gauge, an Alert) holds: a label, a layout,
 * a locked preferred size, commands with their listener and a default
 * command.
 *
 * An item with a toolkit body has its peer (the widget), made in its
 * constructor; an item drawn in Java (StringItem, ImageItem, Spacer,
 * CustomItem) has none and paints in paintItem. labelPeer, while the item
 * has a label, is its label widget (aligned as the item's layout), the
 * child of the Form's body just before the peer.
 * The Form asks the size hooks, focusable and keyItem; a change of what the
 * item shows calls invalidate, which makes its Form lay out again.
 *
 * Invariants: owner is the one screen that holds the item, null while none
 * does; an item an Alert holds (its indicator) keeps its label, layout,
 * commands and size as they were; the default command, when set, is one of
 * the commands; the locked sizes are -1 (unlocked) or non-negative.
 */
public abstract class Item {
    public static final int LAYOUT_DEFAULT = 0;
    public static final int LAYOUT_LEFT = 1;
    public static final int LAYOUT_RIGHT = 2;
    public static final int LAYOUT_CENTER = 3;
    public static final int LAYOUT_TOP = 0x10;
    public static final int LAYOUT_BOTTOM = 0x20;
    public static final int LAYOUT_VCENTER = 0x30;
    public static final int LAYOUT_NEWLINE_BEFORE = 0x100;
    public static final int LAYOUT_NEWLINE_AFTER = 0x200;
    public static final int LAYOUT_SHRINK = 0x400;
    public static final int LAYOUT_EXPAND = 0x800;
    public static final int LAYOUT_VSHRINK = 0x1000;
    public static final int LAYOUT_VEXPAND = 0x2000;
    public static final int LAYOUT_2 = 0x4000;
    public static final int PLAIN = 0;
    public static final int HYPERLINK = 1;
    public static final int BUTTON = 2;

    /** Every layout bit defined above. */
    private static final int LAYOUT_BITS = LAYOUT_CENTER | LAYOUT_VCENTER | LAYOUT_NEWLINE_BEFORE
            | LAYOUT_NEWLINE_AFTER | LAYOUT_SHRINK | LAYOUT_EXPAND | LAYOUT_VSHRINK | LAYOUT_VEXPAND
            | LAYOUT_2;

    private String label;
    private int layout = LAYOUT_DEFAULT;
    private final Vector commands = new Vector();
    private ItemCommandListener commandListener;
    private Command defaultCommand;
    private int lockedWidth = -1;
    private int lockedHeight = -1;
    /** The Form or Alert holding the item. */
    Screen owner;
    /** The item's widget, null for an item drawn in Java. */
    JoeComponent peer;
    /** The widget of the item's label, null while none is shown. */
    JoeComponent labelPeer;
    /** Where the owner's layout put the item: its block in the body's content, the label block's height. */
    int layoutX;
    int layoutY;
    int layoutWidth;
    int layoutHeight;
    int labelHeight;
    /** Whether the item is the first of its row, and that row's top: where a layout may start again. */
    boolean startsRow;
    int rowY;

    Item(String label) {
        applyLabel(label);
    }

    /** A Form holding the item takes the label widget in or out of its body. */
    public void setLabel(String label) {
        checkNotIndicator();
        Screen o = owner;
        if (o instanceof Form) {
            ((Form) o).relabel(this, label);
        } else {
            applyLabel(label);
        }
        invalidate();
    }

    /** Takes the label: its widget made and given the text, or destroyed for null. */
    final void applyLabel(String label) {
        if (label == null) {
            if (labelPeer != null) {
                labelPeer.destroy();
                labelPeer = null;
            }
        } else {
            if (labelPeer == null) {
                JoeLabel peer = new JoeLabel(JoeMIDP.OWNER_LABEL);
                peer.setHorizontalAlignment(labelAlignment(layout));
                labelPeer = peer;
            }
            ((JoeLabel) labelPeer).setText(label);
        }
        this.label = label;
    }

    /** The label's alignment under a layout: right, centre, else left. */
    private static int labelAlignment(int layout) {
        switch (layout & LAYOUT_CENTER) {
        case LAYOUT_RIGHT:
            return JoeComponent.ALIGN_RIGHT;
        case LAYOUT_CENTER:
            return JoeComponent.ALIGN_CENTER;
        default:
            return JoeComponent.ALIGN_LEFT;
        }
    }

    public String getLabel() {
        return label;
    }

    public int getLayout() {
        return layout;
    }

    public void setLayout(int layout) {
        checkNotIndicator();
        checkLayout(layout);
        this.layout = layout;
        JoeComponent l = labelPeer;
        if (l != null) {
            l.setHorizontalAlignment(labelAlignment(layout));
        }
        invalidate();
    }

    /** Adds cmd unless present; NullPointerException for null. */
    public void addCommand(Command cmd) {
        checkNotIndicator();
        if (cmd == null) {
            throw new NullPointerException();
        }
        if (!commands.contains(cmd)) {
            commands.addElement(cmd);
            commandsChanged();
        }
    }

    /** Removes cmd if present; the default command removed leaves none. */
    public void removeCommand(Command cmd) {
        if (cmd != null && cmd == defaultCommand) {
            defaultCommand = null;
        }
        if (commands.removeElement(cmd)) {
            commandsChanged();
        }
    }

    public void setItemCommandListener(ItemCommandListener l) {
        checkNotIndicator();
        commandListener = l;
    }

    /** The locked width, else the content's or the label's, the wider; never below the minimum. */
    public int getPreferredWidth() {
        int w = lockedWidth != -1 ? lockedWidth : Math.max(preferredContentWidth(lockedHeight), labelWidth(false));
        int min = getMinimumWidth();
        return w > min ? w : min;
    }

    /** The locked height, else the content's; never below the minimum. */
    public int getPreferredHeight() {
        int h = lockedHeight != -1 ? lockedHeight : preferredContentHeight(lockedWidth);
        int min = getMinimumHeight();
        return h > min ? h : min;
    }

    /** Locks the preferred size; -1 unlocks a dimension. */
    public void setPreferredSize(int width, int height) {
        checkNotIndicator();
        if (width < -1 || height < -1) {
            throw new IllegalArgumentException();
        }
        lockedWidth = width;
        lockedHeight = height;
        invalidate();
    }

    /** The content's least width, or the label's, the wider. */
    public int getMinimumWidth() {
        return Math.max(minimumContentWidth(), labelWidth(true));
    }

    /** The label widget's least or preferred width (its text on one line), 0 without a label. */
    private int labelWidth(boolean minimum) {
        JoeComponent l = labelPeer;
        if (l == null) {
            return 0;
        }
        return Math.max(0, minimum ? l.getMinimumWidth() : l.getPreferredWidth());
    }

    public int getMinimumHeight() {
        return minimumContentHeight();
    }

    /** Makes cmd the default command, adding it if absent; null: no default. */
    public void setDefaultCommand(Command cmd) {
        checkNotIndicator();
        if (cmd != null) {
            addCommand(cmd);
        }
        defaultCommand = cmd;
    }

    /**
     * Tells the listener of the Form holding the item, at once, that its
     * state changed: IllegalStateException when no Form holds it.
     */
    public void notifyStateChanged() {
        if (!(owner instanceof Form)) {
            throw new IllegalStateException();
        }
        ((Form) owner).itemChanged(this);
    }

    /** The content's height at width: the locked height, else the content's; never below the minimum. */
    int heightFor(int width) {
        int h = lockedHeight != -1 ? lockedHeight : preferredContentHeight(width);
        int min = getMinimumHeight();
        return h > min ? h : min;
    }

    /** The least width the item's content needs: the peer's, else none. */
    int minimumContentWidth() {
        return peer != null ? peer.getMinimumWidth() : 0;
    }

    /** The least height the item's content needs: the peer's, else none. */
    int minimumContentHeight() {
        return peer != null ? peer.getMinimumHeight() : 0;
    }

    /** The label block's height at width: the label widget's, none while there is none. */
    int labelHeightFor(int width) {
        return labelPeer != null ? labelPeer.getPreferredHeight(Math.max(0, width)) : 0;
    }

    /**
     * True when the item can take the focus: a peer unless disabled
     * (StringItem and ImageItem: while they have commands).
     */
    boolean focusable() {
        return peer != null && peer.getState() != JoeComponent.STATE_DISABLED;
    }

    boolean hasCommands() {
        return !commands.isEmpty();
    }

    /** A key (type 0-3, the platform's number) of the focused item: true when the item used it. */
    boolean keyItem(int type, int number) {
        return peer != null && peer.key(type, number);
    }

    /**
     * True while the item's widget (an open editor, an active peer) takes
     * the soft keys too; a button is active while focused and takes none.
     */
    boolean holdsSoftKeys() {
        return !(peer instanceof JoeButton) && Screen.isActive(peer);
    }

    /** True while the item's widget shows an editor over the whole screen: the display paints nothing. */
    boolean coversScreen() {
        return false;
    }

    /** The item leaves its screen: removed from it, or the screen hidden. */
    void leaveScreen(boolean removed) {
    }

    /**
     * The widget of a BUTTON item: active while focused; select pressed
     * and released fires the default command (peerEvent).
     */
    final JoeButton makeButton(int owner) {
        JoeButton button = new JoeButton(owner);
        button.setActivateOnFocus(true);
        button.setListener(new ItemEvents(this));
        return button;
    }

    /**
     * A toolkit event of the item's widget, on the event thread: a
     * button's release (value changed from 0 to 1; its press posts 1, 0)
     * fires the default command through the item's command listener.
     */
    void peerEvent(int code, int p1, int p2) {
        if (peer instanceof JoeButton && code == JoeList.VALUE_CHANGED && p1 == 0 && p2 == 1) {
            Command c = defaultCommand;
            Screen o = owner;
            Display display = o != null ? Display.showing(o) : null;
            if (c != null && display != null) {
                display.fireLater(c, o, this);
            }
        }
    }

    /** Paints an item drawn in Java: its content of w x h at the origin, clipped to what shows. */
    void paintItem(Graphics g, int w, int h) {
    }

    /** What the item shows changed: its owner lays out again. */
    void invalidate() {
        Screen o = owner;
        if (o != null) {
            o.invalidateLayout();
        }
    }

    /** The item's commands, in the order added. */
    Command[] commandArray() {
        synchronized (commands) {
            Command[] a = new Command[commands.size()];
            commands.copyInto(a);
            return a;
        }
    }

    boolean hasCommand(Command c) {
        return commands.contains(c);
    }

    ItemCommandListener commandListener() {
        return commandListener;
    }

    Command defaultCommand() {
        return defaultCommand;
    }

    /** The item's commands changed: a Form holding it shows them when it has the focus. */
    private void commandsChanged() {
        Screen o = owner;
        if (o instanceof Form) {
            ((Form) o).itemCommandsChanged(this);
        }
    }

    /** The width the content asks for at height (-1: any): the peer's, else the minimum. */
    int preferredContentWidth(int height) {
        if (peer == null) {
            return minimumContentWidth();
        }
        return height < 0 ? peer.getPreferredWidth() : peer.getPreferredWidth(height);
    }

    /** The height the content asks for at width (-1: any): the peer's, else the minimum. */
    int preferredContentHeight(int width) {
        if (peer == null) {
            return minimumContentHeight();
        }
        return width < 0 ? peer.getPreferredHeight() : peer.getPreferredHeight(width);
    }

    /** True while the item has no label, commands, command listener, layout or locked size. */
    boolean isPlain() {
        return commands.isEmpty() && commandListener == null && label == null && layout == LAYOUT_DEFAULT
                && lockedWidth == -1 && lockedHeight == -1;
    }

    /** IllegalArgumentException for a bit no layout defines. */
    static void checkLayout(int layout) {
        if ((layout & ~LAYOUT_BITS) != 0) {
            throw new IllegalArgumentException();
        }
    }

    /** IllegalArgumentException for an appearance mode other than PLAIN, HYPERLINK and BUTTON. */
    static void checkAppearanceMode(int appearanceMode) {
        if (appearanceMode < PLAIN || appearanceMode > BUTTON) {
            throw new IllegalArgumentException();
        }
    }

    /** The owner claims the item: IllegalStateException when another screen holds it. */
    void claim(Screen screen) {
        if (owner != null) {
            throw new IllegalStateException();
        }
        owner = screen;
    }

    private void checkNotIndicator() {
        if (owner instanceof Alert) {
            throw new IllegalStateException();
        }
    }
}
