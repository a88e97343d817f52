package javax.microedition.lcdui;

import com.vostel.joe.JoeButton;
import com.vostel.joe.JoeMIDP;

/**
 * An item of text, shown plain, as a hyperlink or as a button. Plain and
 * hyperlink text is drawn here: it wraps to the item's width at spaces, or
 * inside a word too long for a line, and at line feeds; a hyperlink is
 * drawn and underlined in the highlighted background colour. A button is
 * a push-button widget (Item.makeButton), its sizes the widget's.
 */
public class StringItem extends Item {
    private String text;
    private final int appearanceMode;
    private Font font;

    public StringItem(String label, String text) {
        this(label, text, PLAIN);
    }

    public StringItem(String label, String text, int appearanceMode) {
        super(label);
        checkAppearanceMode(appearanceMode);
        this.text = text;
        this.appearanceMode = appearanceMode;
        if (appearanceMode == BUTTON) {
            JoeButton button = makeButton(JoeMIDP.OWNER_STRING_ITEM);
            button.setText(text);
            peer = button;
        }
    }

    public String getText() {
        return text;
    }

    public void setText(String text) {
        if (peer != null) {
            ((JoeButton) peer).setText(text);
        }
        this.text = text;
        invalidate();
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    /** null selects the default font. */
    public void setFont(Font font) {
        this.font = font;
        if (peer != null) {
            peer.setFont(getFont());
        }
        invalidate();
    }

    public Font getFont() {
        return font != null ? font : Font.getDefaultFont();
    }

    /** A button takes the focus; text, while it has commands. */
    boolean focusable() {
        return peer != null ? super.focusable() : hasCommands();
    }

    /** The widest character: a line never needs less. */
    int minimumContentWidth() {
        if (peer != null) {
            return super.minimumContentWidth();
        }
        String t = shown();
        Font f = getFont();
        int widest = 0;
        for (int i = 0; i < t.length(); i++) {
            widest = Math.max(widest, f.charWidth(t.charAt(i)));
        }
        return widest;
    }

    int minimumContentHeight() {
        if (peer != null) {
            return super.minimumContentHeight();
        }
        return shown().length() == 0 ? 0 : getFont().getHeight();
    }

    /** The widest line as the line feeds break the text. */
    int preferredContentWidth(int height) {
        if (peer != null) {
            return super.preferredContentWidth(height);
        }
        String t = shown();
        Font f = getFont();
        int widest = 0;
        int start = 0;
        while (start <= t.length()) {
            int end = t.indexOf('\n', start);
            if (end < 0) {
                end = t.length();
            }
            widest = Math.max(widest, f.substringWidth(t, start, end - start));
            start = end + 1;
        }
        return widest;
    }

    int preferredContentHeight(int width) {
        if (peer != null) {
            return super.preferredContentHeight(width);
        }
        String t = shown();
        if (t.length() == 0) {
            return 0;
        }
        if (width < 0) {
            width = preferredContentWidth(-1);
        }
        return lineCount(t, getFont(), width) * getFont().getHeight();
    }

    void paintItem(Graphics g, int w, int h) {
        String t = shown();
        Font f = getFont();
        boolean link = appearanceMode == HYPERLINK;
        g.setFont(f);
        g.setColor(Display.systemColor(link ? Display.COLOR_HIGHLIGHTED_BACKGROUND : Display.COLOR_FOREGROUND));
        int lineHeight = f.getHeight();
        int y = 0;
        int start = 0;
        while (start < t.length() && y < h) {
            int end = lineEnd(t, start, f, w);
            int shownEnd = end;
            while (shownEnd > start && (t.charAt(shownEnd - 1) == ' ' || t.charAt(shownEnd - 1) == '\n')) {
                shownEnd--;
            }
            g.drawSubstring(t, start, shownEnd - start, 0, y, Graphics.TOP | Graphics.LEFT);
            if (link) {
                int lineWidth = f.substringWidth(t, start, shownEnd - start);
                g.drawLine(0, y + lineHeight - 1, lineWidth - 1, y + lineHeight - 1);
            }
            y += lineHeight;
            start = end;
        }
    }

    private String shown() {
        return text != null ? text : "";
    }

    private static int lineCount(String t, Font f, int width) {
        int lines = 0;
        for (int start = 0; start < t.length(); start = lineEnd(t, start, f, width)) {
            lines++;
        }
        return lines;
    }

    /**
     * Where the line from start ends (past its line feed or the spaces it
     * breaks at): the most whole words that fit in width, else the most
     * characters, at least one. Spaces never break a line by their own
     * width: a line ends after the spaces before the word that does not
     * fit.
     */
    static int lineEnd(String t, int start, Font f, int width) {
        int n = t.length();
        int newline = t.indexOf('\n', start);
        int segment = newline >= 0 ? newline : n;
        int fit = start + charsFitting(f._nId, t, start, width);
        if (fit < segment && t.charAt(fit) == ' ') {
            while (fit < segment && t.charAt(fit) == ' ') {
                fit++;
            }
            if (fit < segment) {
                return fit;
            }
        }
        if (fit >= segment) {
            return newline >= 0 ? newline + 1 : n;
        }
        int lastBreak = t.lastIndexOf(' ', fit - 1) + 1;
        if (lastBreak > start) {
            return lastBreak;
        }
        return fit > start ? fit : fit + 1;
    }

    /** How many characters of t from start have widths summing to at most width in the font. */
    private static native int charsFitting(int font, String t, int start, int width);
}
