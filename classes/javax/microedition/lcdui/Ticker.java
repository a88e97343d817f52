package javax.microedition.lcdui;

/**
 * A line of text that runs across a displayable. Invariant: the text is
 * never null.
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
    }

    public String getString() {
        return text;
    }
}
