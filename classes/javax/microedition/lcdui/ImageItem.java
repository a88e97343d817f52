package javax.microedition.lcdui;

import com.vostel.joe.JoeButton;
import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeMIDP;

/**
 * An item showing an image, with a text to show instead when it has none;
 * drawn here, or as a BUTTON a push-button widget (Item.makeButton) showing
 * the image, else the text. The item keeps an image until the widget has
 * been given the next, so the surface the widget draws is never freed
 * under it.
 */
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
        if (appearanceMode == BUTTON) {
            peer = makeButton(JoeMIDP.OWNER_IMAGE_ITEM);
            showOnButton(this.image, altText);
        }
    }

    /** The button shows the image, else the alternative text. */
    private void showOnButton(Image image, String altText) {
        JoeButton button = (JoeButton) peer;
        if (image != null) {
            button.setImage(image._nId);
        } else {
            button.setImage(JoeComponent.NO_HANDLE);
            button.setText(altText);
        }
    }

    public Image getImage() {
        return image;
    }

    /** A mutable image is kept as the snapshot the call saw. */
    public void setImage(Image img) {
        Image next = ChoiceElements.snapshot(img);
        if (peer != null) {
            showOnButton(next, altText);
        }
        image = next;
        invalidate();
    }

    public String getAltText() {
        return altText;
    }

    public void setAltText(String text) {
        if (peer != null) {
            showOnButton(image, text);
        }
        altText = text;
        invalidate();
    }

    public int getAppearanceMode() {
        return appearanceMode;
    }

    /** A button takes the focus; a picture, while it has commands. */
    boolean focusable() {
        return peer != null ? super.focusable() : hasCommands();
    }

    /** The image's size, else the alternative text's on one line (a button: the widget's). */
    int minimumContentWidth() {
        if (peer != null) {
            return super.minimumContentWidth();
        }
        Image i = image;
        if (i != null) {
            return i.getWidth();
        }
        return altText != null ? Font.getDefaultFont().stringWidth(altText) : 0;
    }

    int minimumContentHeight() {
        if (peer != null) {
            return super.minimumContentHeight();
        }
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
