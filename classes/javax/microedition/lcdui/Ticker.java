package javax.microedition.lcdui;

/**
 * A line of text that runs across a displayable. Invariant: the text is
 * never null. Each screen showing the ticker has a peer of its own: a new
 * text reaches the shown one's at once, the others' when they are shown.
 */
public class Ticker {
    private String text;

    public Ticker(String str) {
        setString(str);
    }

    public void setString(String str) {
        if (str == null) {
            throw new NullPointerException();
        }
        text = str;
        Display display = Display.active();
        Displayable shown = display != null ? display.shownDisplayable() : null;
        if (shown != null && shown.getTicker() == this) {
            shown.tickerChanged();
        }
    }

    public String getString() {
        return text;
    }
}
