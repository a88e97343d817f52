package javax.microedition.lcdui;

/**
 * The content of a TextField or TextBox: its characters, capacity, input
 * constraints, caret and initial input mode, with every check both share.
 *
 * Invariants: 0 < maxSize; length <= maxSize; the content is valid under
 * the constraints' mode; 0 <= caret <= length.
 */
final class TextComponent {
    private char[] chars = new char[0];
    private int length;
    private int maxSize;
    private int constraints;
    private int caret;
    /** The character subset the text editor starts in; null for its default. */
    private String initialInputMode;

    /** IllegalArgumentException for a non-positive size, unknown constraints or text they refuse. */
    TextComponent(String text, int maxSize, int constraints) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        checkConstraints(constraints);
        this.maxSize = maxSize;
        this.constraints = constraints;
        setString(text);
    }

    String getString() {
        return new String(chars, 0, length);
    }

    /** null empties the content. */
    void setString(String text) {
        char[] c = text == null ? new char[0] : text.toCharArray();
        replace(c, c.length);
    }

    int getChars(char[] data) {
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
        if (data == null) {
            replace(new char[0], 0);
            return;
        }
        checkRange(data, offset, length);
        char[] c = new char[length];
        System.arraycopy(data, offset, c, 0, length);
        replace(c, length);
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
        if (length > maxSize - this.length) {
            throw new IllegalArgumentException();
        }
        int at = position < 0 ? 0 : position > this.length ? this.length : position;
        char[] c = new char[this.length + length];
        System.arraycopy(chars, 0, c, 0, at);
        System.arraycopy(data, offset, c, at, length);
        System.arraycopy(chars, at, c, at + length, this.length - at);
        int oldCaret = caret;
        replace(c, c.length);
        caret = oldCaret >= at ? oldCaret + length : oldCaret;
    }

    void delete(int offset, int length) {
        if (offset < 0 || length < 0 || length > this.length - offset) {
            throw new StringIndexOutOfBoundsException();
        }
        char[] c = new char[this.length - length];
        System.arraycopy(chars, 0, c, 0, offset);
        System.arraycopy(chars, offset + length, c, offset, this.length - offset - length);
        int oldCaret = caret;
        replace(c, c.length);
        caret = oldCaret <= offset ? oldCaret : oldCaret >= offset + length ? oldCaret - length : offset;
    }

    int getMaxSize() {
        return maxSize;
    }

    /** Truncates longer content; IllegalArgumentException when the truncation is not valid. */
    int setMaxSize(int maxSize) {
        if (maxSize <= 0) {
            throw new IllegalArgumentException();
        }
        if (length > maxSize) {
            if (!isValid(chars, maxSize, constraints)) {
                throw new IllegalArgumentException();
            }
            length = maxSize;
            if (caret > length) {
                caret = length;
            }
        }
        this.maxSize = maxSize;
        return maxSize;
    }

    int size() {
        return length;
    }

    int getCaretPosition() {
        return caret;
    }

    /** Content the new constraints refuse is emptied. */
    void setConstraints(int constraints) {
        checkConstraints(constraints);
        this.constraints = constraints;
        if (!isValid(chars, length, constraints)) {
            length = 0;
            caret = 0;
        }
    }

    int getConstraints() {
        return constraints;
    }

    void setInitialInputMode(String characterSubset) {
        initialInputMode = characterSubset;
    }

    /** New content: IllegalArgumentException when too long or refused by the constraints. */
    private void replace(char[] c, int n) {
        if (n > maxSize || !isValid(c, n, constraints)) {
            throw new IllegalArgumentException();
        }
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
}
