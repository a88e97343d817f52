package javax.microedition.lcdui;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeContainer;
import com.vostel.joe.JoeMIDP;
import java.util.Vector;

/**
 * A screen of items in order. An item belongs to at most one screen: the
 * form claims each item it takes and frees each item it lets go.
 *
 * Layout (on the paint pass, when invalid): the body is split into rows
 * within MARGIN pixels on each side. A row ends before an item with
 * LAYOUT_NEWLINE_BEFORE, after one with LAYOUT_NEWLINE_AFTER, around an
 * item that takes a row of its own (without LAYOUT_2, every item but
 * StringItem, ImageItem, Spacer and CustomItem) and before an item that no
 * longer fits (a SHRINK item counted at its minimum). An item is as wide
 * as it prefers (locked sizes honoured), at least its minimum and at most
 * the row; when a row is too wide its SHRINK items give way down to their
 * minimum, and EXPAND items share what a row leaves. Its height is its
 * preferred height at that width under its label block. The first item's
 * LEFT/CENTER/RIGHT aligns its row (left by default); TOP/VCENTER/BOTTOM
 * place an item in its row (bottom by default). Sizes are clamped to
 * [0, MAX_EXTENT] and sums saturate, so no item's answer can break it.
 * A change of the items lays out again from the row of the item before
 * the first one changed (the rows above stand as they were), and the
 * placing of the peers starts there too unless the scroll or the body's
 * top moved; so filling a shown form costs work in proportion to the
 * items added, however often it is painted meanwhile. Any other change
 * (an item's content, the chrome, the width) lays out everything.
 *
 * Scroll and focus (guarded by the screen's lock): viewY, the content row
 * at the body's top, stays in [0, max(0, content - body)]. UP and DOWN
 * (clicks and repeats) go first to the focused item; when it declines they
 * move the focus to the nearest focusable item that way within one step
 * (the body's height less a default-font line) of the view and scroll the
 * least that shows it, else scroll a step; an item scrolled wholly out of
 * view gives the focus to the first focusable item in view. The focused
 * item's commands join the form's on the soft keys, and SELECT on a
 * focused item drawn in Java fires its default command.
 *
 * The body's container (bodyPeer) holds the peers of the items that have
 * them, in item order, each item's label peer just before its peer. The
 * items drawn here are painted first, then the container paints the peers
 * at the screen positions the layout and the scroll gave them. A focused
 * item with a peer is the container's focused child; otherwise the
 * container has none.
 */
public class Form extends Screen {
    /** Platform key numbers. */
    static final int KEY_UP = 17;
    static final int KEY_DOWN = 19;
    static final int KEY_SELECT = 20;

    private static final int MARGIN = 2;
    private static final int MAX_EXTENT = 1 << 20;
    private static final int MAX_CONTENT = Integer.MAX_VALUE >> 1;

    private final Vector items = new Vector();
    private ItemStateListener itemStateListener;
    /** The content's height as last laid out. */
    private int contentHeight;
    /** The content row at the body's top. */
    private int viewY;
    /** The focused item's index, -1 for none. */
    private int focus = -1;
    /** The item setCurrentItem asked to show, until the next layout scrolls to it. */
    private Item scrollTarget;
    /** How many of the items are gauges: without one, the timer has nothing of the items to move. */
    private int gauges;
    /** The row width of the last layout. */
    private int laidOutWidth = -1;
    /**
     * The first item whose peers may stand elsewhere than its layout and
     * the scroll put them; those before it stand at placedTop + layoutY -
     * placedViewY.
     */
    private int placedFrom;
    private int placedTop;
    private int placedViewY;

    public Form(String title) {
        bodyPeer = newBody();
        setTitle(title);
    }

    /** The items in order; a null one throws NullPointerException, a held one IllegalStateException. */
    public Form(String title, Item[] items) {
        bodyPeer = newBody();
        setTitle(title);
        if (items == null) {
            return;
        }
        for (int i = 0; i < items.length; i++) {
            if (items[i] == null) {
                throw new NullPointerException();
            }
        }
        for (int i = 0; i < items.length; i++) {
            if (items[i].owner != null) {
                for (int j = 0; j < i; j++) {
                    items[j].owner = null;
                }
                throw new IllegalStateException();
            }
            items[i].owner = this;
        }
        for (int i = 0; i < items.length; i++) {
            insertPeers(i, items[i]);
            this.items.addElement(items[i]);
        }
    }

    /** The body's container, active: its focused child shows the focused look (a button's dotted frame). */
    private static JoeContainer newBody() {
        JoeContainer body = new JoeContainer(JoeMIDP.OWNER_FORM_BODY);
        body.setState(JoeComponent.STATE_ACTIVE);
        return body;
    }

    public int append(Item item) {
        take(item);
        int index;
        synchronized (lock) {
            index = items.size();
            placeIn(index, item);
            items.addElement(item);
            invalidateFrom(index);
        }
        layoutChanged();
        return index;
    }

    public int append(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        return append(new StringItem(null, str));
    }

    public int append(Image img) {
        if (img == null) {
            throw new NullPointerException();
        }
        return append(new ImageItem(null, img, Item.LAYOUT_DEFAULT, null));
    }

    public void insert(int itemNum, Item item) {
        synchronized (lock) {
            if (itemNum < 0 || itemNum > items.size()) {
                throw new IndexOutOfBoundsException();
            }
            take(item);
            placeIn(itemNum, item);
            items.insertElementAt(item, itemNum);
            if (focus >= itemNum) {
                focus++;
            }
            invalidateFrom(itemNum);
        }
        layoutChanged();
    }

    /** Deletes the item; when it had the focus, the next focusable item (else the one before) gets it. */
    public void delete(int itemNum) {
        boolean focusMoved;
        synchronized (lock) {
            Item old = get(itemNum);
            focusMoved = itemNum == focus;
            if (focusMoved) {
                leave(old);
            }
            removePeers(itemNum, old);
            items.removeElementAt(itemNum);
            old.owner = null;
            invalidateFrom(itemNum);
            if (focusMoved) {
                focus = -1;
                int next = nextFocusable(itemNum, 1);
                enter(next >= 0 ? next : nextFocusable(itemNum - 1, -1), Canvas.DOWN);
            } else if (focus > itemNum) {
                focus--;
            }
        }
        changed(focusMoved);
    }

    public void deleteAll() {
        boolean hadFocus;
        synchronized (lock) {
            hadFocus = focus >= 0;
            if (hadFocus) {
                leave(focused());
            }
            // From the last item back, each item's peers are the body's last children.
            int child = ((JoeContainer) bodyPeer).count();
            for (int i = items.size() - 1; i >= 0; i--) {
                Item item = (Item) items.elementAt(i);
                item.leaveScreen(true);
                child -= peerCount(item);
                removePeersAt(child, item);
                item.owner = null;
            }
            items.removeAllElements();
            focus = -1;
            viewY = 0;
            invalidateFrom(0);
        }
        changed(hadFocus);
    }

    public void set(int itemNum, Item item) {
        boolean focusMoved;
        synchronized (lock) {
            Item old = get(itemNum);
            take(item);
            focusMoved = itemNum == focus;
            if (focusMoved) {
                leave(old);
                focus = -1;
            }
            removePeers(itemNum, old);
            placeIn(itemNum, item);
            old.owner = null;
            items.setElementAt(item, itemNum);
            invalidateFrom(itemNum);
            if (focusMoved) {
                int next = nextFocusable(itemNum, 1);
                enter(next >= 0 ? next : nextFocusable(itemNum - 1, -1), Canvas.DOWN);
            }
        }
        changed(focusMoved);
    }

    public Item get(int itemNum) {
        synchronized (lock) {
            if (itemNum < 0 || itemNum >= items.size()) {
                throw new IndexOutOfBoundsException();
            }
            return (Item) items.elementAt(itemNum);
        }
    }

    public void setItemStateListener(ItemStateListener iListener) {
        itemStateListener = iListener;
    }

    public int size() {
        return items.size();
    }

    /** Tells the item state listener, if any, that item changed. */
    void itemChanged(Item item) {
        ItemStateListener l = itemStateListener;
        if (l != null) {
            l.itemStateChanged(item);
        }
    }

    /** The item takes the label: its label widget enters or leaves the body just before its peer. */
    void relabel(Item item, String label) {
        synchronized (lock) {
            int index = items.indexOf(item);
            if (index < 0) {
                item.applyLabel(label);
                return;
            }
            JoeContainer body = (JoeContainer) bodyPeer;
            int child = childIndex(index);
            boolean had = item.labelPeer != null;
            if (had && label == null) {
                body.remove(child);
            }
            item.applyLabel(label);
            if (!had && item.labelPeer != null) {
                body.insert(child, item.labelPeer);
            }
        }
    }

    private void take(Item item) {
        if (item == null) {
            throw new NullPointerException();
        }
        item.claim(this);
    }

    /** Puts the claimed item's peers in the body as the item at index; when they cannot go in, the claim is undone. */
    private void placeIn(int index, Item item) {
        try {
            insertPeers(index, item);
        } catch (OutOfMemoryError e) {
            item.owner = null;
            throw e;
        }
    }

    private void insertPeers(int index, Item item) {
        JoeContainer body = (JoeContainer) bodyPeer;
        int child = childIndex(index);
        if (item.labelPeer != null) {
            body.insert(child++, item.labelPeer);
        }
        if (item.peer != null) {
            try {
                body.insert(child, item.peer);
            } catch (OutOfMemoryError e) {
                if (item.labelPeer != null) {
                    body.remove(child - 1);
                }
                throw e;
            }
        }
        if (item instanceof Gauge) {
            gauges++;
        }
    }

    private void removePeers(int index, Item item) {
        item.leaveScreen(true);
        removePeersAt(childIndex(index), item);
    }

    /** Takes the item's peers, its first at the body's child index, out of the body. */
    private void removePeersAt(int child, Item item) {
        JoeContainer body = (JoeContainer) bodyPeer;
        if (item.labelPeer != null) {
            body.remove(child);
        }
        if (item.peer != null) {
            body.remove(child);
        }
        if (item instanceof Gauge) {
            gauges--;
        }
    }

    /**
     * The body's child index of the item at index's first peer: the peers
     * of the items before it; past the last item, the body's count.
     */
    private int childIndex(int index) {
        if (index == items.size()) {
            return ((JoeContainer) bodyPeer).count();
        }
        int child = 0;
        for (int i = 0; i < index; i++) {
            child += peerCount((Item) items.elementAt(i));
        }
        return child;
    }

    private static int peerCount(Item item) {
        return (item.labelPeer != null ? 1 : 0) + (item.peer != null ? 1 : 0);
    }

    /** The content changed (its layout marked invalid): a repaint; the soft keys follow a moved focus. */
    private void changed(boolean focusMoved) {
        layoutChanged();
        if (focusMoved) {
            softKeysChanged();
        }
    }

    private void softKeysChanged() {
        Display display = Display.showing(this);
        if (display != null) {
            display.commandsChanged(this);
        }
    }

    // ---- commands ----

    Command[] itemCommands() {
        Item f = focused();
        return f != null ? f.commandArray() : super.itemCommands();
    }

    Item commandItem(Command c) {
        Item f = focused();
        return f != null && f.hasCommand(c) && !commands.contains(c) ? f : null;
    }

    /** An item's commands changed: the soft keys follow when it has the focus. */
    void itemCommandsChanged(Item item) {
        if (item == focused()) {
            softKeysChanged();
        }
    }

    // ---- the timer ----

    boolean animates() {
        if (super.animates()) {
            return true;
        }
        synchronized (lock) {
            for (int i = 0; gauges > 0 && i < items.size(); i++) {
                Object item = items.elementAt(i);
                if (item instanceof Gauge && ((Gauge) item).running()) {
                    return true;
                }
            }
        }
        return false;
    }

    /** Also a running gauge's widget wholly in view: it fills its own rectangle. */
    boolean paintsAlone(JoeComponent peer) {
        if (super.paintsAlone(peer)) {
            return true;
        }
        int top = bodyTop();
        for (int i = 0; i < items.size(); i++) {
            Item item = (Item) items.elementAt(i);
            if (item.peer == peer && item instanceof Gauge && ((Gauge) item).running()) {
                int y = peer.getY();
                return y >= top && y + peer.getHeight() <= top + bodyHeight();
            }
        }
        return false;
    }

    /** The ticker's step, and each running gauge's. */
    void animate() {
        super.animate();
        synchronized (lock) {
            for (int i = 0; i < items.size(); i++) {
                Object item = items.elementAt(i);
                if (item instanceof Gauge) {
                    ((Gauge) item).step();
                }
            }
        }
    }

    // ---- layout ----

    void layOut() {
        synchronized (lock) {
            if (!layoutValid) {
                layoutValid = true;
                layOutRows(staleFrom);
                staleFrom = Integer.MAX_VALUE;
            }
            if (scrollTarget != null) {
                int index = items.indexOf(scrollTarget);
                scrollTarget = null;
                if (index >= 0) {
                    scrollTo(index);
                    if (index != focus && ((Item) items.elementAt(index)).focusable()) {
                        moveFocus(index, CustomItem.NONE);
                    }
                }
            }
            clampView();
            placePeers();
        }
    }

    /** The body and the items' peers at their screen positions, as laid out and scrolled. */
    private void placePeers() {
        int top = bodyTop();
        bodyPeer.setLocation(0, top);
        bodyPeer.setSize(getWidth(), bodyHeight());
        if (top != placedTop || viewY != placedViewY) {
            placedFrom = 0;
            placedTop = top;
            placedViewY = viewY;
        }
        for (int i = placedFrom; i < items.size(); i++) {
            Item item = (Item) items.elementAt(i);
            int y = top + item.layoutY - viewY;
            if (item.labelPeer != null) {
                item.labelPeer.setLocation(item.layoutX, y);
                item.labelPeer.setSize(item.layoutWidth, item.labelHeight);
            }
            if (item.peer != null) {
                item.peer.setLocation(item.layoutX, y + item.labelHeight);
                item.peer.setSize(item.layoutWidth, item.layoutHeight - item.labelHeight);
            }
        }
        placedFrom = Integer.MAX_VALUE;
    }

    /** The focused item takes the soft keys too while its widget holds them (see Item.holdsSoftKeys). */
    boolean holdsSoftKeys() {
        Item f = focused();
        return f != null && f.holdsSoftKeys();
    }

    /** The focused item's editor covers the screen. */
    boolean coversScreen() {
        Item f = focused();
        return f != null && f.coversScreen();
    }

    /** The focused item leaves with the screen. */
    void hideScreen() {
        Item f = focused();
        if (f != null) {
            f.leaveScreen(false);
        }
        super.hideScreen();
    }

    /** setCurrentItem: the item gets the focus and shows at the next layout. */
    void focusItem(Item item) {
        synchronized (lock) {
            scrollTarget = item;
        }
        invalidateLayout();
    }

    /**
     * Lays out the items from the row of the one before from (the items
     * before from laid out as they stand), or all of them when the row
     * width changed.
     */
    private void layOutRows(int from) {
        int rowWidth = Math.max(0, getWidth() - 2 * MARGIN);
        int n = items.size();
        int start = Math.min(from, n);
        if (rowWidth != laidOutWidth) {
            laidOutWidth = rowWidth;
            start = 0;
        }
        if (start > 0) {
            // That row may take in the items that follow it now.
            start--;
            while (start > 0 && !((Item) items.elementAt(start)).startsRow) {
                start--;
            }
        }
        long y = start > 0 ? ((Item) items.elementAt(start)).rowY : 0;
        placedFrom = Math.min(placedFrom, start);
        while (start < n) {
            int end = rowEnd(start, rowWidth);
            y = Math.min(MAX_CONTENT, y + placeRow(start, end, rowWidth, (int) y));
            start = end;
        }
        contentHeight = (int) y;
    }

    /** The index past the last item of the row starting at start. */
    private int rowEnd(int start, int rowWidth) {
        int n = items.size();
        long used = 0;
        for (int i = start; i < n; i++) {
            Item item = (Item) items.elementAt(i);
            int layout = item.getLayout();
            if (i > start) {
                Item before = (Item) items.elementAt(i - 1);
                if ((layout & Item.LAYOUT_NEWLINE_BEFORE) != 0
                        || (before.getLayout() & Item.LAYOUT_NEWLINE_AFTER) != 0 || ownRow(item) || ownRow(before)
                        || used + fitWidth(item, rowWidth) > rowWidth) {
                    return i;
                }
            }
            used += fitWidth(item, rowWidth);
        }
        return n;
    }

    /** Lays out the items of [start, end) in the row at y: the row's height. */
    private int placeRow(int start, int end, int rowWidth, int y) {
        int count = end - start;
        int[] widths = new int[count];
        int[] mins = new int[count];
        long total = 0;
        int expanders = 0;
        for (int k = 0; k < count; k++) {
            Item item = (Item) items.elementAt(start + k);
            mins[k] = clamp(item.getMinimumWidth(), rowWidth);
            widths[k] = Math.max(mins[k], clamp(item.getPreferredWidth(), rowWidth));
            total += widths[k];
            if ((item.getLayout() & Item.LAYOUT_EXPAND) != 0) {
                expanders++;
            }
        }
        for (int k = 0; k < count && total > rowWidth; k++) {
            Item item = (Item) items.elementAt(start + k);
            if ((item.getLayout() & Item.LAYOUT_SHRINK) != 0) {
                int give = (int) Math.min(total - rowWidth, widths[k] - mins[k]);
                widths[k] -= give;
                total -= give;
            }
        }
        if (total < rowWidth && expanders > 0) {
            int spare = (int) (rowWidth - total);
            int each = spare / expanders;
            int extra = spare % expanders;
            for (int k = 0; k < count; k++) {
                Item item = (Item) items.elementAt(start + k);
                if ((item.getLayout() & Item.LAYOUT_EXPAND) != 0) {
                    widths[k] += each + (extra-- > 0 ? 1 : 0);
                }
            }
            total = rowWidth;
        }
        int rowHeight = 0;
        for (int k = 0; k < count; k++) {
            Item item = (Item) items.elementAt(start + k);
            item.labelHeight = clamp(item.labelHeightFor(widths[k]), MAX_EXTENT);
            item.layoutWidth = widths[k];
            item.layoutHeight = item.labelHeight + clamp(item.heightFor(widths[k]), MAX_EXTENT);
            rowHeight = Math.max(rowHeight, item.layoutHeight);
        }
        int x = MARGIN;
        int free = (int) Math.max(0, rowWidth - total);
        int align = ((Item) items.elementAt(start)).getLayout() & Item.LAYOUT_CENTER;
        if (align == Item.LAYOUT_CENTER) {
            x += free / 2;
        } else if (align == Item.LAYOUT_RIGHT) {
            x += free;
        }
        for (int k = 0; k < count; k++) {
            Item item = (Item) items.elementAt(start + k);
            int vertical = item.getLayout() & Item.LAYOUT_VCENTER;
            int below = rowHeight - item.layoutHeight;
            item.startsRow = k == 0;
            item.rowY = y;
            item.layoutX = x;
            item.layoutY = y + (vertical == Item.LAYOUT_TOP ? 0 : vertical == Item.LAYOUT_VCENTER ? below / 2 : below);
            x += widths[k];
            if (item instanceof CustomItem) {
                ((CustomItem) item).contentSized(widths[k], item.layoutHeight - item.labelHeight);
            }
        }
        return rowHeight;
    }

    /** The width an item needs to join a row: a SHRINK item's minimum, else its preferred width. */
    private static int fitWidth(Item item, int rowWidth) {
        int min = clamp(item.getMinimumWidth(), rowWidth);
        if ((item.getLayout() & Item.LAYOUT_SHRINK) != 0) {
            return min;
        }
        return Math.max(min, clamp(item.getPreferredWidth(), rowWidth));
    }

    /** Without LAYOUT_2 only the items drawn here share rows. */
    private static boolean ownRow(Item item) {
        return (item.getLayout() & Item.LAYOUT_2) == 0 && !(item instanceof StringItem || item instanceof ImageItem
                || item instanceof Spacer || item instanceof CustomItem);
    }

    private static int clamp(int value, int max) {
        return value < 0 ? 0 : value > max ? max : value;
    }

    // ---- paint ----

    /** The items drawn here, clipped to the body, with the focus frame; then the body's widgets. */
    void paintBody(Graphics g) {
        synchronized (lock) {
            int top = bodyTop();
            int width = getWidth();
            int height = bodyHeight();
            Font font = Font.getDefaultFont();
            int foreground = Display.systemColor(Display.COLOR_FOREGROUND);
            for (int i = 0; i < items.size(); i++) {
                Item item = (Item) items.elementAt(i);
                int y = item.layoutY - viewY;
                if (item.peer != null || y >= height || y + item.layoutHeight <= 0) {
                    continue;
                }
                int contentY = top + y + item.labelHeight;
                int contentHeight = item.layoutHeight - item.labelHeight;
                g.translate(-g.getTranslateX(), -g.getTranslateY());
                g.setClip(0, top, width, height);
                g.clipRect(item.layoutX, contentY, item.layoutWidth, contentHeight);
                g.translate(item.layoutX, contentY);
                g.setColor(foreground);
                g.setFont(font);
                g.setStrokeStyle(Graphics.SOLID);
                try {
                    item.paintItem(g, item.layoutWidth, contentHeight);
                } catch (Throwable e) {
                    e.printStackTrace();
                }
            }
            g.translate(-g.getTranslateX(), -g.getTranslateY());
            g.setClip(0, top, width, height);
            Item f = focused();
            if (f != null && f.peer == null && f.layoutWidth > 0 && f.layoutHeight > 0) {
                g.setColor(Display.systemColor(Display.COLOR_HIGHLIGHTED_BORDER));
                g.setStrokeStyle(Graphics.DOTTED);
                g.drawRect(f.layoutX, top + f.layoutY - viewY, f.layoutWidth - 1, f.layoutHeight - 1);
                g.setStrokeStyle(Graphics.SOLID);
            }
            g.setClip(0, 0, g.WIDTH, g.HEIGHT);
        }
        super.paintBody(g);
        // An open pop-up's list goes over everything else the pass drew.
        Item f = focused();
        if (f instanceof ChoiceGroup && isActive(f.peer)) {
            f.peer.paint();
        }
    }

    // ---- keys, focus and scroll ----

    /**
     * A key goes to the focused item first; UP and DOWN it declines move
     * the focus or scroll; SELECT on a focused item drawn here fires its
     * default command.
     */
    void keyScreen(int type, int number) {
        layOut();
        Item fire = null;
        boolean softKeys = false;
        synchronized (lock) {
            Item f = focused();
            boolean vertical = number == KEY_UP || number == KEY_DOWN;
            boolean moves = vertical && (type == Display.KEY_REPEATED || type == Display.KEY_CLICKED);
            int dir = number == KEY_DOWN ? Canvas.DOWN : Canvas.UP;
            if (f instanceof CustomItem && moves && traverseInside((CustomItem) f, dir)) {
                repaintScreen();
                return;
            }
            if (f != null && f.keyItem(type, number)) {
                return;
            }
            if (moves) {
                softKeys = traverse(number == KEY_DOWN);
                repaintScreen();
            } else if (number == KEY_SELECT && type == Display.KEY_CLICKED && f != null && f.peer == null) {
                fire = f;
            }
        }
        if (softKeys) {
            softKeysChanged();
        }
        if (fire != null && fire.defaultCommand() != null) {
            Display display = Display.showing(this);
            if (display != null) {
                display.fireLater(fire.defaultCommand(), this, fire);
            }
        }
    }

    /** Moves the focus or scrolls a step down (or up): true when the focus moved. */
    private boolean traverse(boolean down) {
        int height = bodyHeight();
        int step = Math.max(1, height - Font.getDefaultFont().getHeight());
        int next = nearest(down, height, step);
        int before = focus;
        if (next >= 0) {
            moveFocus(next, down ? Canvas.DOWN : Canvas.UP);
            scrollTo(next);
            return focus != before;
        }
        viewY += down ? step : -step;
        clampView();
        if (focus >= 0 && !inView(focused(), height)) {
            int first = -1;
            for (int i = 0; i < items.size() && first < 0; i++) {
                Item item = (Item) items.elementAt(i);
                if (item.focusable() && inView(item, height)) {
                    first = i;
                }
            }
            if (first >= 0) {
                moveFocus(first, down ? Canvas.DOWN : Canvas.UP);
            } else {
                leave(focused());
                enter(-1, 0);
            }
        }
        return focus != before;
    }

    /**
     * The nearest focusable item past the focus that way (from the view's
     * edge without one), when it starts within a step of the view; else -1.
     */
    private int nearest(boolean down, int height, int step) {
        int n = items.size();
        int i;
        if (focus >= 0) {
            i = focus + (down ? 1 : -1);
        } else {
            i = down ? 0 : n - 1;
        }
        for (; i >= 0 && i < n; i += down ? 1 : -1) {
            Item item = (Item) items.elementAt(i);
            if (focus < 0 && (down ? item.layoutY + item.layoutHeight <= viewY : item.layoutY >= viewY + height)) {
                continue;
            }
            if (!item.focusable()) {
                continue;
            }
            boolean near = down ? (long) item.layoutY < (long) viewY + height + step
                    : (long) item.layoutY + item.layoutHeight > (long) viewY - step;
            return near ? i : -1;
        }
        return -1;
    }

    /** Whether any of the item shows in the body. */
    private boolean inView(Item item, int height) {
        return item.layoutY < viewY + height && item.layoutY + item.layoutHeight > viewY;
    }

    /** The least scroll that shows the item: its top first when it is taller than the body. */
    private void scrollTo(int index) {
        Item item = (Item) items.elementAt(index);
        scrollToRows(item.layoutY, item.layoutHeight);
    }

    private void scrollToRows(int top, int height) {
        int body = bodyHeight();
        if (height > body || top < viewY) {
            viewY = top;
        } else if (top + height > viewY + body) {
            viewY = top + height - body;
        }
        clampView();
    }

    private void clampView() {
        int max = Math.max(0, contentHeight - bodyHeight());
        viewY = viewY < 0 ? 0 : viewY > max ? max : viewY;
    }

    /** The focus goes to index (entered from dir). */
    private void moveFocus(int index, int dir) {
        if (index == focus) {
            return;
        }
        leave(focused());
        focus = -1;
        enter(index, dir);
    }

    /**
     * The item at index (-1: none) gets the focus: a peer as the body's
     * focused child (none otherwise); a CustomItem traverses in.
     */
    private void enter(int index, int dir) {
        focus = index;
        Item item = focused();
        JoeContainer body = (JoeContainer) bodyPeer;
        body.setFocus(item != null && item.peer != null ? body.indexOf(item.peer) : -1);
        if (item instanceof CustomItem) {
            traverseInside((CustomItem) item, dir);
        }
    }

    /** The focused item loses the focus: an edit ends, a CustomItem traverses out. */
    private static void leave(Item item) {
        if (item != null) {
            item.leaveScreen(true);
        }
        if (item instanceof CustomItem) {
            try {
                ((CustomItem) item).traverseOut();
            } catch (Throwable e) {
                e.printStackTrace();
            }
        }
    }

    /**
     * A CustomItem's traverse: with the visible part of its content, in its
     * content's coordinates; when it keeps the focus, the rectangle it
     * answers is scrolled into view.
     */
    private boolean traverseInside(CustomItem item, int dir) {
        int body = bodyHeight();
        int contentTop = item.layoutY + item.labelHeight;
        int contentHeight = item.layoutHeight - item.labelHeight;
        int visibleTop = Math.max(0, viewY - contentTop);
        int visibleBottom = Math.min(contentHeight, viewY + body - contentTop);
        int[] rect = new int[] {0, visibleTop, item.layoutWidth, Math.max(0, visibleBottom - visibleTop)};
        boolean kept;
        try {
            kept = item.traverse(dir, getWidth(), body, rect);
        } catch (Throwable e) {
            e.printStackTrace();
            return false;
        }
        if (kept) {
            scrollToRows(contentTop + clamp(rect[1], contentHeight), clamp(rect[3], MAX_EXTENT));
        }
        return kept;
    }

    /** The next focusable index from i going by (+1 or -1), or -1. */
    private int nextFocusable(int i, int by) {
        for (; i >= 0 && i < items.size(); i += by) {
            if (((Item) items.elementAt(i)).focusable()) {
                return i;
            }
        }
        return -1;
    }

    private Item focused() {
        int f = focus;
        return f >= 0 && f < items.size() ? (Item) items.elementAt(f) : null;
    }
}
