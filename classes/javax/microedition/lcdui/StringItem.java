package javax.microedition.lcdui;

/** An item of text, shown plain, as a hyperlink or as a button. */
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
    }

    public String getText() {
        return text;
    }

    public void setText(String text) {
        this.text = text;
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    /** null selects the default font. */
    public void setFont(Font font) {
        this.font = font;
    }

    public Font getFont() {
        return font != null ? font : Font.getDefaultFont();
    }
}
