package javax.microedition.lcdui;

/**
 * Drawing onto the display or a mutable image through one native graphics
 * context ({@code _nId}). The natives keep the translation, the clip and
 * the colour in this object's fields and mirror them into the context.
 *
 * Two clips hold: the application's ({@code _nClip*}) and the system's
 * upper clip ({@code _nUpperClip*}), both in translated coordinates; every
 * clip the context gets is cut down to the upper clip and the surface
 * ({@code WIDTH} x {@code HEIGHT}). {@code _nIdScreen} is the off-screen
 * of the mutable image drawn on, 0 for the display.
 */
public class Graphics {
    public static final int HCENTER = 1;
    public static final int VCENTER = 2;
    public static final int LEFT = 4;
    public static final int RIGHT = 8;
    public static final int TOP = 16;
    public static final int BOTTOM = 32;
    public static final int BASELINE = 64;
    public static final int SOLID = 0;
    public static final int DOTTED = 1;

    int _nId = nInvalid();
    int _nIdScreen;
    int WIDTH;
    int HEIGHT;
    int _nOriginOffsetX;
    int _nOriginOffsetY;
    int _nClipX;
    int _nClipY;
    int _nClipW;
    int _nClipH;
    int _nUpperClipX;
    int _nUpperClipY;
    int _nUpperClipW;
    int _nUpperClipH;
    int _nRGB;
    private Font font;
    // The mutable image drawn on, kept alive while this Graphics draws
    // into its surface.
    private final Image target;

    static {
        nInitClass();
    }

    /**
     * A Graphics on the surface (0: the display) of width x height; screen
     * is the off-screen that copyArea copies within (0 for the display),
     * target the mutable image that owns it (null for the display).
     */
    Graphics(int surface, int screen, int width, int height, Image target) {
        this.target = target;
        _nIdScreen = screen;
        WIDTH = width;
        HEIGHT = height;
        _nId = nCreateContext(surface);
        reset(0, 0, width, height);
    }

    /** The display's Graphics for a screen of width x height. */
    static Graphics forDisplay(int width, int height) {
        return new UIGraphics(width, height);
    }

    /**
     * The state of a new paint of the rectangle (x, y, width, height): no
     * translation, the rectangle as clip and upper clip, black, solid, the
     * default font.
     */
    void reset(int x, int y, int width, int height) {
        setOrigin(0, 0);
        setUpperClip(x, y, width, height);
        setClip(x, y, width, height);
        setColor(0);
        setStrokeStyle(SOLID);
        if (font != null) {
            font = null;
            nSetFont(Font.getDefaultFont()._nId);
        }
    }

    public native void translate(int x, int y);

    public int getTranslateX() {
        return _nOriginOffsetX;
    }

    public int getTranslateY() {
        return _nOriginOffsetY;
    }

    public int getColor() {
        return _nRGB;
    }

    public int getRedComponent() {
        return (_nRGB >> 16) & 0xFF;
    }

    public int getGreenComponent() {
        return (_nRGB >> 8) & 0xFF;
    }

    public int getBlueComponent() {
        return _nRGB & 0xFF;
    }

    public native int getGrayScale();

    public native void setColor(int red, int green, int blue);

    public native void setColor(int rgb);

    public native void setGrayScale(int value);

    public Font getFont() {
        return font != null ? font : Font.getDefaultFont();
    }

    public native void setStrokeStyle(int style);

    public native int getStrokeStyle();

    public void setFont(Font font) {
        Font f = font != null ? font : Font.getDefaultFont();
        this.font = f;
        nSetFont(f._nId);
    }

    public int getClipX() {
        return _nClipX;
    }

    public int getClipY() {
        return _nClipY;
    }

    public int getClipWidth() {
        return _nClipW;
    }

    public int getClipHeight() {
        return _nClipH;
    }

    public native void clipRect(int x, int y, int width, int height);

    public native void setClip(int x, int y, int width, int height);

    public native void drawLine(int x1, int y1, int x2, int y2);

    public native void fillRect(int x, int y, int width, int height);

    public native void drawRect(int x, int y, int width, int height);

    public native void drawRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillRoundRect(int x, int y, int width, int height, int arcWidth, int arcHeight);

    public native void fillArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawArc(int x, int y, int width, int height, int startAngle, int arcAngle);

    public native void drawImage(Image img, int x, int y, int anchor);

    public native void drawRegion(Image src, int x_src, int y_src, int width, int height, int transform, int x_dest,
            int y_dest, int anchor);

    public native void copyArea(int x_src, int y_src, int width, int height, int x_dest, int y_dest, int anchor);

    public native void fillTriangle(int x1, int y1, int x2, int y2, int x3, int y3);

    public native void drawRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width, int height,
            boolean processAlpha);

    public native int getDisplayColor(int color);

    public native void drawString(String str, int x, int y, int anchor);

    public native void drawSubstring(String str, int offset, int len, int x, int y, int anchor);

    public native void drawChar(char character, int x, int y, int anchor);

    public native void drawChars(char[] data, int offset, int length, int x, int y, int anchor);

    /** Sets the translation to (x, y); both clips stay where they are. */
    native void setOrigin(int x, int y);

    /** The system's outer clip, in translated coordinates. */
    native void setUpperClip(int x, int y, int width, int height);

    /**
     * Fills the whole surface white; leaves the context's clip at the
     * surface and its colour white.
     */
    native void clearRect();

    private native int nCreateContext(int surface);

    private static native int nInvalid();

    private native void nSetFont(int font);

    private static native void nInitClass();

    private native void finalize();
}
