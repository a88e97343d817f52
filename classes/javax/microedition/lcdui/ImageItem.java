package javax.microedition.lcdui;

/** An item showing an image, with a text to show instead when it has none. */
public class ImageItem extends Item {
    private Image image;
    private String altText;
    private final int appearanceMode;

    public ImageItem(String label, Image img, int layout, String altText) {
        this(label, img, layout, altText, PLAIN);
    }

    public ImageItem(String label, Image image, int layout, String altText, int appearanceMode) {
        super(label);
        checkAppearanceMode(appearanceMode);
        setLayout(layout);
        this.image = ChoiceElements.snapshot(image);
        this.altText = altText;
        this.appearanceMode = appearanceMode;
    }

    public Image getImage() {
        return image;
    }

    /** A mutable image is kept as the snapshot the call saw. */
    public void setImage(Image img) {
        image = ChoiceElements.snapshot(img);
        invalidate();
    }

    public String getAltText() {
        return altText;
    }

    public void setAltText(String text) {
        altText = text;
        invalidate();
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    boolean focusable() {
        return hasCommands();
    }

    /** The image's size, else the alternative text's on one line. */
    int minimumContentWidth() {
        Image i = image;
        if (i != null) {
            return i.getWidth();
        }
        return altText != null ? Font.getDefaultFont().stringWidth(altText) : 0;
    }

    int minimumContentHeight() {
        Image i = image;
        if (i != null) {
            return i.getHeight();
        }
        return altText != null ? Font.getDefaultFont().getHeight() : 0;
    }

    void paintItem(Graphics g, int w, int h) {
        Image i = image;
        if (i != null) {
            g.drawImage(i, 0, 0, Graphics.TOP | Graphics.LEFT);
        } else if (altText != null) {
            g.setColor(Display.systemColor(Display.COLOR_FOREGROUND));
            g.drawString(altText, 0, 0, Graphics.TOP | Graphics.LEFT);
        }
    }
}
