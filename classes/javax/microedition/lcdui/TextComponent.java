package javax.microedition.lcdui;

import com.vostel.joe.AbstractJoeGUIEvent;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeEventListener;
import com.vostel.joe.JoeTextBox;
import com.vostel.joe.JoeTextInput;

/**
 * The content of a TextField or TextBox: its characters, capacity, input
 * constraints, caret and initial input mode, with every check both share,
 * and the text box that shows and edits it (joeTextBox).
 *
 * Every change is checked here (the MIDP rules, then the native check in
 * extraChkFunc, then the editor's verdict) and then written to the box.
 * The user's text comes back once per edit, with the box's value-changed
 * event: it becomes the content (the box gets the content back when the
 * constraints refuse it) and the caret its end. The edit runs while the
 * box is active; a change by the application during an edit ends the edit
 * first (the box writes the user's text back, read at once), then applies.
 *
 * Invariants: 0 < maxSize <= the editor's limit; length <= maxSize; the
 * content is valid under the constraints' mode; 0 <= caret <= length; the
 * box's content equals the content whenever no edit runs.
 */
final class TextComponent implements JoeEventListener {
    static {
        initIDs();
    }

    private char[] chars = new char[0];
    private int length;
    private int maxSize;
    private int constraints;
    private int caret;
    /** The box showing the content. */
    private final JoeTextBox joeTextBox;
    /** A native check of new content, 0 for none. */
    private int extraChkFunc;
    /** The item (a TextField) or screen (a TextBox) that shows the box. */
    private final Item item;
    private final Screen screen;
    /** Whether the box was active when last looked at. */
    private boolean active;

    /**
     * IllegalArgumentException for a non-positive size, unknown constraints
     * or text they refuse; the capacity is at most the editor's limit. The
     * box belongs to item, or to screen when item is null.
     */
    TextComponent(String text, int maxSize, int constraints, int owner, Item item, Screen screen) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        checkConstraints(constraints);
        this.item = item;
        this.screen = screen;
        joeTextBox = new JoeTextBox(owner);
        joeTextBox.setListener(this);
        this.maxSize = joeTextBox.setCapacity(maxSize);
        this.constraints = constraints;
        applyConstraints(constraints);
        setString(text);
    }

    JoeTextBox peer() {
        return joeTextBox;
    }

    synchronized String getString() {
        return new String(chars, 0, length);
    }

    /** null empties the content. */
    void setString(String text) {
        char[] c = text == null ? new char[0] : text.toCharArray();
        synchronized (this) {
            endEdit();
            replace(c, c.length);
        }
        changed();
    }

    synchronized int getChars(char[] data) {
        if (data == null) {
            throw new NullPointerException();
        }
        if (data.length < length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        System.arraycopy(chars, 0, data, 0, length);
        return length;
    }

    /** null data empties the content. */
    void setChars(char[] data, int offset, int length) {
        char[] c;
        if (data == null) {
            c = new char[0];
        } else {
            checkRange(data, offset, length);
            c = new char[length];
            System.arraycopy(data, offset, c, 0, length);
        }
        synchronized (this) {
            endEdit();
            replace(c, c.length);
        }
        changed();
    }

    void insert(String src, int position) {
        if (src == null) {
            throw new NullPointerException();
        }
        char[] c = src.toCharArray();
        insert(c, 0, c.length, position);
    }

    /** position is clamped into the content; the caret moves past an insertion before it. */
    void insert(char[] data, int offset, int length, int position) {
        if (data == null) {
            throw new NullPointerException();
        }
        checkRange(data, offset, length);
        synchronized (this) {
            endEdit();
            if (length > maxSize - this.length) {
                throw new IllegalArgumentException();
            }
            int at = position < 0 ? 0 : position > this.length ? this.length : position;
            char[] c = new char[this.length + length];
            System.arraycopy(chars, 0, c, 0, at);
            System.arraycopy(data, offset, c, at, length);
            System.arraycopy(chars, at, c, at + length, this.length - at);
            int oldCaret = caret;
            check(c, c.length, constraints);
            joeTextBox.insert(new String(data, offset, length), at);
            take(c, c.length);
            caret = oldCaret >= at ? oldCaret + length : oldCaret;
        }
        changed();
    }

    void delete(int offset, int length) {
        synchronized (this) {
            endEdit();
            if (offset < 0 || length < 0 || length > this.length - offset) {
                throw new StringIndexOutOfBoundsException();
            }
            char[] c = new char[this.length - length];
            System.arraycopy(chars, 0, c, 0, offset);
            System.arraycopy(chars, offset + length, c, offset, this.length - offset - length);
            int oldCaret = caret;
            check(c, c.length, constraints);
            joeTextBox.delete(offset, length);
            take(c, c.length);
            caret = oldCaret <= offset ? oldCaret : oldCaret >= offset + length ? oldCaret - length : offset;
        }
        changed();
    }

    synchronized int getMaxSize() {
        return maxSize;
    }

    /**
     * The capacity becomes maxSize, at most the editor's limit, truncating
     * longer content: IllegalArgumentException when the truncation is not
     * valid. Answers the capacity.
     */
    int setMaxSize(int maxSize) {
        int result;
        synchronized (this) {
            endEdit();
            if (maxSize <= 0) {
                throw new IllegalArgumentException();
            }
            if (length > maxSize) {
                check(chars, maxSize, constraints);
            }
            this.maxSize = joeTextBox.setCapacity(maxSize);
            if (length > this.maxSize) {
                length = this.maxSize;
                if (caret > length) {
                    caret = length;
                }
            }
            result = this.maxSize;
        }
        changed();
        return result;
    }

    synchronized int size() {
        return length;
    }

    synchronized int getCaretPosition() {
        return caret;
    }

    /** Content the new constraints refuse is emptied. */
    void setConstraints(int constraints) {
        synchronized (this) {
            endEdit();
            checkConstraints(constraints);
            if (!accepted(chars, length, constraints)) {
                joeTextBox.setString(null);
                length = 0;
                caret = 0;
            }
            this.constraints = constraints;
            applyConstraints(constraints);
        }
        changed();
    }

    synchronized int getConstraints() {
        return constraints;
    }

    /** The character subset the text editor starts in; null for its default. */
    synchronized void setInitialInputMode(String characterSubset) {
        joeTextBox.setModeText(characterSubset);
    }

    /** The title or label the editor shows (null: none). */
    synchronized void setTitle(String title) {
        joeTextBox.setHeading(title);
    }

    // ---- the box and its edit ----

    /**
     * A key for the box (type 0-3, the platform's number): true when it was
     * used. While the box is active every key is its own (the editor
     * answers none used, and a Form would move its focus on it).
     */
    boolean key(int type, int number) {
        boolean used;
        synchronized (this) {
            boolean was = isActive();
            used = joeTextBox.key(type, number) || was;
        }
        return follow() || used;
    }

    /** Whether the native editor is open on the box: active and editable. */
    synchronized boolean editing() {
        return isActive() && joeTextBox.isWritable();
    }

    /** The box leaves the screen: an edit in progress ends, its text kept. */
    void leave() {
        synchronized (this) {
            endEdit();
        }
        follow();
    }

    /** The box's events: the activation's start and end, and the text of an edit. */
    public void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4) {
        if (code == JoeTextInput.EVENT_VALUE_CHANGED) {
            boolean changed;
            synchronized (this) {
                changed = absorb();
            }
            if (changed && item != null && item.owner instanceof Form) {
                ((Form) item.owner).itemChanged(item);
            }
        } else if (code == AbstractJoeGUIEvent.ACTIVATED || code == AbstractJoeGUIEvent.DEACTIVATED) {
            follow();
        }
    }

    private boolean isActive() {
        return joeTextBox.getState() == JoeComponent.STATE_ACTIVE;
    }

    /**
     * Reads whether the box is active. An activation is painted at once (an
     * open editor's screen is not); when an edit ended since, its screen
     * takes its soft keys back and is repainted whole. Answers whether the
     * box is active.
     */
    private boolean follow() {
        boolean started;
        boolean ended;
        boolean now;
        synchronized (this) {
            now = isActive();
            started = !active && now;
            ended = active && !now;
            active = now;
        }
        Screen s = item != null ? item.owner : screen;
        if ((started || ended) && s != null) {
            Display display = Display.showing(s);
            if (ended && display != null) {
                // The soft keys back, and the paints held while the editor covered the screen.
                display.editorClosed(s);
            } else {
                s.repaintScreen();
            }
            if (started && display != null) {
                display.serviceRepaints();
            }
        }
        return now;
    }

    /** After a change by the application: an edit it ended is followed, and what shows the box lays out and repaints. */
    private void changed() {
        follow();
        if (item != null) {
            item.invalidate();
        } else {
            screen.repaintScreen();
        }
    }

    /** Ends an edit in progress: the box writes the user's text back, which is read at once (lock held). */
    private void endEdit() {
        if (isActive()) {
            joeTextBox.setState(JoeComponent.STATE_FOCUSED);
            absorb();
        }
    }

    /**
     * The box's text becomes the content when the checks take it; else the
     * box gets the content back. True when the content changed (lock held).
     */
    private boolean absorb() {
        String text = joeTextBox.getString();
        char[] c = text == null ? new char[0] : text.toCharArray();
        if (c.length > maxSize || !accepted(c, c.length, constraints)) {
            joeTextBox.setString(getString());
            return false;
        }
        boolean changed = c.length != length;
        for (int i = 0; i < c.length && !changed; i++) {
            changed = c[i] != chars[i];
        }
        take(c, c.length);
        return changed;
    }

    /** The constraints' settings of the box: mode, masking, editability, sensitivity, prediction, capitals. */
    private void applyConstraints(int constraints) {
        JoeTextBox box = joeTextBox;
        box.setMode(constraints & TextField.CONSTRAINT_MASK);
        box.setMasked((constraints & TextField.PASSWORD) != 0);
        box.setWritable((constraints & TextField.UNEDITABLE) == 0);
        box.setSensitiveInput((constraints & TextField.SENSITIVE) != 0);
        box.setPredictiveInput((constraints & TextField.NON_PREDICTIVE) == 0);
        int capitals = JoeTextInput.CAPITAL_NONE;
        if ((constraints & TextField.INITIAL_CAPS_WORD) != 0) {
            capitals = JoeTextInput.CAPITAL_WORD;
        } else if ((constraints & TextField.INITIAL_CAPS_SENTENCE) != 0) {
            capitals = JoeTextInput.CAPITAL_SENTENCE;
        }
        box.setCapitals(capitals);
    }

    /** New content, checked and written to the box (lock held). */
    private void replace(char[] c, int n) {
        check(c, n, constraints);
        joeTextBox.setString(new String(c, 0, n));
        take(c, n);
    }

    /** IllegalArgumentException when n characters are too many or refused. */
    private void check(char[] c, int n, int constraints) {
        if (n > maxSize || !accepted(c, n, constraints)) {
            throw new IllegalArgumentException();
        }
    }

    /** Whether the MIDP rules, the native check and the editor take the first n characters. */
    private boolean accepted(char[] c, int n, int constraints) {
        if (!isValid(c, n, constraints)) {
            return false;
        }
        String text = new String(c, 0, n);
        return checkExtra(constraints, text) && joeTextBox.accepts(text, constraints & TextField.CONSTRAINT_MASK);
    }

    private void take(char[] c, int n) {
        chars = c;
        length = n;
        caret = n;
    }

    private static void checkRange(char[] data, int offset, int length) {
        if (offset < 0 || length < 0 || offset > data.length || length > data.length - offset) {
            throw new ArrayIndexOutOfBoundsException();
        }
    }

    private static void checkConstraints(int constraints) {
        int mode = constraints & TextField.CONSTRAINT_MASK;
        if (mode > TextField.DECIMAL) {
            throw new IllegalArgumentException();
        }
    }

    /**
     * Whether the first n characters suit the constraints' mode: NUMERIC an
     * optional minus and digits; DECIMAL an optional minus, digits and at
     * most one point, with at least one digit; PHONENUMBER dial characters;
     * the rest anything. Empty content always suits.
     */
    private static boolean isValid(char[] c, int n, int constraints) {
        if (n == 0) {
            return true;
        }
        int mode = constraints & TextField.CONSTRAINT_MASK;
        if (mode == TextField.NUMERIC || mode == TextField.DECIMAL) {
            int i = c[0] == '-' ? 1 : 0;
            int digits = 0;
            int points = 0;
            for (; i < n; i++) {
                if (c[i] >= '0' && c[i] <= '9') {
                    digits++;
                } else if (c[i] == '.' && mode == TextField.DECIMAL && points == 0) {
                    points++;
                } else {
                    return false;
                }
            }
            return digits > 0;
        }
        if (mode == TextField.PHONENUMBER) {
            for (int i = 0; i < n; i++) {
                if ("0123456789+*#pw()- ".indexOf(c[i]) < 0) {
                    return false;
                }
            }
        }
        return true;
    }

    /** Finds the fields the natives read: true when the class was found. */
    private static native boolean initIDs();

    /** The native check of extraChkFunc on new content; true without one. */
    private native boolean checkExtra(int constraints, String text);
}
