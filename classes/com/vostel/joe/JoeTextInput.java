package com.vostel.joe;

/**
 * The text of a text widget: the content with its maximum size and caret,
 * the constraint mode, the text settings (masking, sensitivity,
 * prediction, capitals, line breaks, whether the user may edit), the
 * input-mode text and the title the native editor shows.
 *
 * <p>The public methods check nulls, positions, counts, sizes and modes
 * before their private natives, so no call from Java reaches a toolkit
 * error; what the toolkit cannot hold throws OutOfMemoryError with the text
 * as it was. A change of the content asks for a repaint; the editor's
 * write-back posts EVENT_VALUE_CHANGED to the peer's listener.
 *
 * <p>The constants come from the toolkit; their natives, in the order of
 * the method table: constraintAny, constraintEmail, constraintNumeric,
 * constraintPhoneNumber, constraintUrl, constraintDecimal (CONSTRAINT_*),
 * capitalNone, capitalWord, capitalSentence (CAPITAL_*) and
 * eventValueChanged (EVENT_VALUE_CHANGED).
 */
public abstract class JoeTextInput extends JoeComponent {
    public static final int CONSTRAINT_ANY = constraintAny();
    public static final int CONSTRAINT_EMAIL = constraintEmail();
    public static final int CONSTRAINT_NUMERIC = constraintNumeric();
    public static final int CONSTRAINT_PHONE_NUMBER = constraintPhoneNumber();
    public static final int CONSTRAINT_URL = constraintUrl();
    public static final int CONSTRAINT_DECIMAL = constraintDecimal();
    public static final int CAPITAL_NONE = capitalNone();
    public static final int CAPITAL_WORD = capitalWord();
    public static final int CAPITAL_SENTENCE = capitalSentence();
    public static final int EVENT_VALUE_CHANGED = eventValueChanged();

    /** The maximum size of "no maximum". */
    public static final int NO_MAXIMUM = -1;

    protected JoeTextInput(int handle) {
        super(handle);
    }

    /** Replaces the content (null empties it); IllegalArgumentException past the maximum size. */
    public final synchronized void setString(String text) {
        checkAlive();
        if (text != null) {
            checkRoom(text.length());
        }
        setText(text);
    }

    /** Inserts text at position, 0 to size(). */
    public final synchronized void insert(String text, int position) {
        checkAlive();
        if (text == null) {
            throw new NullPointerException();
        }
        int size = getTextLength();
        if (position < 0 || position > size) {
            throw new IndexOutOfBoundsException("position " + position);
        }
        checkRoom(size + text.length());
        insertText(text, position);
    }

    /** Deletes count characters from offset, a range within the content. */
    public final synchronized void delete(int offset, int count) {
        checkAlive();
        if (offset < 0 || count < 0 || count > getTextLength() - offset) {
            throw new IndexOutOfBoundsException("range " + offset + "+" + count);
        }
        deleteText(offset, count);
    }

    /** The content, null while the component has none. */
    public final synchronized String getString() {
        checkAlive();
        return getText();
    }

    public final synchronized int size() {
        checkAlive();
        return getTextLength();
    }

    /**
     * Sets the maximum size (NO_MAXIMUM or at least 0; the editor's limit
     * caps it), cutting longer content: the size in force.
     */
    public final synchronized int setCapacity(int size) {
        checkAlive();
        if (size < NO_MAXIMUM) {
            throw new IllegalArgumentException("size " + size);
        }
        return setMaxSize(size);
    }

    public final synchronized int getCapacity() {
        checkAlive();
        return getMaxSize();
    }

    public final synchronized int getCaret() {
        checkAlive();
        return getCaretPosition();
    }

    /** CONSTRAINT_ANY to CONSTRAINT_DECIMAL. */
    public final synchronized void setMode(int constraint) {
        checkAlive();
        if (constraint < CONSTRAINT_ANY || constraint > CONSTRAINT_DECIMAL) {
            throw new IllegalArgumentException("constraint " + constraint);
        }
        setConstraints(constraint);
    }

    public final synchronized int getMode() {
        checkAlive();
        return getConstraints();
    }

    /** Whether the text shows as stars. */
    public final synchronized void setMasked(boolean on) {
        checkAlive();
        setPassword(on);
    }

    public final synchronized boolean isMasked() {
        checkAlive();
        return isPassword();
    }

    public final synchronized void setPredictiveInput(boolean on) {
        checkAlive();
        setPredictive(on);
    }

    public final synchronized boolean isPredictiveInput() {
        checkAlive();
        return isPredictive();
    }

    public final synchronized void setSensitiveInput(boolean on) {
        checkAlive();
        setSensitive(on);
    }

    public final synchronized boolean isSensitiveInput() {
        checkAlive();
        return isSensitive();
    }

    /** Whether the user may edit the text (the native editor opens). */
    public final synchronized void setWritable(boolean on) {
        checkAlive();
        setEditable(on);
    }

    public final synchronized boolean isWritable() {
        checkAlive();
        return isEditable();
    }

    public final synchronized void setLineBreaks(boolean on) {
        checkAlive();
        setAllowedLineBreak(on);
    }

    public final synchronized boolean allowsLineBreaks() {
        checkAlive();
        return isAllowedLineBreak();
    }

    /** CAPITAL_NONE, CAPITAL_WORD or CAPITAL_SENTENCE. */
    public final synchronized void setCapitals(int mode) {
        checkAlive();
        if (mode < CAPITAL_NONE || mode > CAPITAL_SENTENCE) {
            throw new IllegalArgumentException("capital mode " + mode);
        }
        setCapitalMode(mode);
    }

    public final synchronized int getCapitals() {
        checkAlive();
        return getCapitalMode();
    }

    /** The input-mode text (null: none). */
    public final synchronized void setModeText(String text) {
        checkAlive();
        setInputModeText(text);
    }

    /** The title the editor shows (null: none). */
    public final synchronized void setHeading(String text) {
        checkAlive();
        setTitle(text);
    }

    /** Whether the editor accepts every character of text under the constraint. */
    public final synchronized boolean accepts(String text, int constraint) {
        checkAlive();
        if (text == null) {
            throw new NullPointerException();
        }
        return verifyString(text, constraint);
    }

    /** IllegalArgumentException when a content of length does not fit the maximum size. */
    private void checkRoom(int length) {
        int max = getMaxSize();
        if (max != NO_MAXIMUM && length > max) {
            throw new IllegalArgumentException("length " + length + " over " + max);
        }
    }

    private static native int constraintAny();

    private static native int constraintEmail();

    private static native int constraintNumeric();

    private static native int constraintPhoneNumber();

    private static native int constraintUrl();

    private static native int constraintDecimal();

    private static native int capitalNone();

    private static native int capitalWord();

    private static native int capitalSentence();

    private static native int eventValueChanged();

    private native void setText(String text);

    private native void insertText(String text, int position);

    private native void deleteText(int offset, int count);

    private native String getText();

    private native int getTextLength();

    private native int setMaxSize(int size);

    private native int getMaxSize();

    private native int getCaretPosition();

    private native void setConstraints(int constraint);

    private native int getConstraints();

    private native void setPassword(boolean on);

    private native boolean isPassword();

    private native void setPredictive(boolean on);

    private native boolean isPredictive();

    private native void setSensitive(boolean on);

    private native boolean isSensitive();

    private native void setEditable(boolean on);

    private native boolean isEditable();

    private native void setAllowedLineBreak(boolean on);

    private native boolean isAllowedLineBreak();

    private native void setCapitalMode(int mode);

    private native int getCapitalMode();

    private native void setInputModeText(String text);

    private native void setTitle(String text);

    private native boolean verifyString(String text, int constraint);
}
