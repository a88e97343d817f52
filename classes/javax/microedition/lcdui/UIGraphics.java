package javax.microedition.lcdui;

/**
 * The display's Graphics: surface 0, no image behind it. Native code
 * outside the Graphics natives reads its clip, context and translation
 * through a record of their field ids that the class fills once per run
 * when it is initialised.
 */
final class UIGraphics extends Graphics {
    static {
        if (nInitialize() != 0) {
            throw new OutOfMemoryError();
        }
    }

    /** The display's Graphics for a screen of width x height. */
    UIGraphics(int width, int height) {
        super(0, 0, width, height, null);
    }

    private static native int nInitialize();
}
