package javax.microedition.lcdui;

/**
 * A font of the device: its face, style and size, and the native font
 * ({@code _nId}, -1 while none is bound) that Graphics hands to its
 * context. Fonts are cached per (face, style, size), so equal requests
 * give the same object; the default font is made once and takes its face,
 * style and size from the native default font.
 *
 * Metrics and widths come from the native font; the width natives check
 * their ranges themselves.
 */
public final class Font {
    public static final int STYLE_PLAIN = 0;
    public static final int STYLE_BOLD = 1;
    public static final int STYLE_ITALIC = 2;
    public static final int STYLE_UNDERLINED = 4;
    public static final int SIZE_SMALL = 8;
    public static final int SIZE_MEDIUM = 0;
    public static final int SIZE_LARGE = 16;
    public static final int FACE_SYSTEM = 0;
    public static final int FACE_MONOSPACE = 32;
    public static final int FACE_PROPORTIONAL = 64;
    public static final int FONT_STATIC_TEXT = 0;
    public static final int FONT_INPUT_TEXT = 1;

    private static final int STYLES = STYLE_BOLD | STYLE_ITALIC | STYLE_UNDERLINED;
    private static final int CACHE_SIZE = 3 * 8 * 3;

    private static final Font[] cache = new Font[CACHE_SIZE];
    private static Font defaultFont;

    int _nId = nInvalid();
    boolean isDefault;
    private final int face;
    private final int style;
    private final int size;

    static {
        nInitClass();
    }

    /** The font of the request, bound to a native font of its size. */
    private Font(int face, int style, int size) {
        this.face = face;
        this.style = style;
        this.size = size;
        _nId = nCreate(face | style, size);
    }

    /** The default font, as the native default font describes itself. */
    private Font(int id) {
        _nId = id;
        isDefault = true;
        int faceStyle = nGetFaceStyle(id);
        face = (faceStyle & FACE_PROPORTIONAL) != 0 ? FACE_PROPORTIONAL
                : (faceStyle & FACE_MONOSPACE) != 0 ? FACE_MONOSPACE : FACE_SYSTEM;
        style = faceStyle & STYLES;
        size = nGetSizeCode(id);
    }

    /** The font for static or input text: the default font for both. */
    public static Font getFont(int fontSpecifier) {
        if (fontSpecifier != FONT_STATIC_TEXT && fontSpecifier != FONT_INPUT_TEXT) {
            throw new IllegalArgumentException();
        }
        return getDefaultFont();
    }

    public static Font getDefaultFont() {
        synchronized (cache) {
            if (defaultFont == null) {
                defaultFont = new Font(nGetDefault(0));
            }
            return defaultFont;
        }
    }

    public static Font getFont(int face, int style, int size) {
        int faceIndex = face == FACE_SYSTEM ? 0 : face == FACE_MONOSPACE ? 1 : face == FACE_PROPORTIONAL ? 2 : -1;
        int sizeIndex = size == SIZE_MEDIUM ? 0 : size == SIZE_SMALL ? 1 : size == SIZE_LARGE ? 2 : -1;
        if (faceIndex < 0 || sizeIndex < 0 || (style & ~STYLES) != 0) {
            throw new IllegalArgumentException();
        }
        int slot = (faceIndex * 8 + style) * 3 + sizeIndex;
        synchronized (cache) {
            if (cache[slot] == null) {
                cache[slot] = new Font(face, style, size);
            }
            return cache[slot];
        }
    }

    public int getStyle() {
        return style;
    }

    public int getSize() {
        return size;
    }

    public int getFace() {
        return face;
    }

    public boolean isPlain() {
        return style == STYLE_PLAIN;
    }

    public boolean isBold() {
        return (style & STYLE_BOLD) != 0;
    }

    public boolean isItalic() {
        return (style & STYLE_ITALIC) != 0;
    }

    public boolean isUnderlined() {
        return (style & STYLE_UNDERLINED) != 0;
    }

    public int getHeight() {
        return nGetHeight(_nId);
    }

    public int getBaselinePosition() {
        return nGetBaseline(_nId);
    }

    public native int charWidth(char ch);

    public native int charsWidth(char[] ch, int offset, int length);

    public int stringWidth(String str) {
        return substringWidth(str, 0, str != null ? str.length() : 0);
    }

    public native int substringWidth(String str, int offset, int len);

    private static native void nInitClass();

    private static native int nCreate(int faceStyle, int sizeCode);

    private static native int nGetDefault(int any);

    private static native int nGetHeight(int font);

    private static native int nGetBaseline(int font);

    private static native int nGetFaceStyle(int font);

    private static native int nGetSizeCode(int font);

    private static native int nInvalid();

    private native void finalize();
}
