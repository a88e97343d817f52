package javax.microedition.lcdui;

/** An item showing an image, with a text to show instead when it cannot. */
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
    }

    public String getAltText() {
        return altText;
    }

    public void setAltText(String text) {
        altText = text;
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }
}
