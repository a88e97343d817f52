package javax.microedition.lcdui;

/**
 * Blank space of a least size between items; it draws nothing and never
 * takes the focus. A spacer has no label and no commands: setting them
 * throws IllegalStateException.
 */
public class Spacer extends Item {
    private int minWidth;
    private int minHeight;

    public Spacer(int minWidth, int minHeight) {
        super(null);
        setMinimumSize(minWidth, minHeight);
    }

    public void setMinimumSize(int minWidth, int minHeight) {
        if (minWidth < 0 || minHeight < 0) {
            throw new IllegalArgumentException();
        }
        this.minWidth = minWidth;
        this.minHeight = minHeight;
        invalidate();
    }

    public void addCommand(Command cmd) {
        throw new IllegalStateException();
    }

    public void setDefaultCommand(Command cmd) {
        throw new IllegalStateException();
    }

    public void setLabel(String label) {
        throw new IllegalStateException();
    }

    int minimumContentWidth() {
        return minWidth;
    }

    int minimumContentHeight() {
        return minHeight;
    }
}
