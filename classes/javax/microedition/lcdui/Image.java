package javax.microedition.lcdui;

import java.io.IOException;
import java.io.InputStream;

/**
 * A picture held by a native surface: immutable images (decoded PNG data,
 * ARGB arrays, regions of other images) and mutable images, whose surface
 * is an off-screen that a Graphics draws into. The argument checks of the
 * public API run here, before any native; the natives answer failures of
 * the port as exceptions of their own.
 *
 * The surface handle lives in {@code _nId} (0 or -1: none) and belongs to
 * this object until its finalizer frees it.
 */
public class Image {
    int _nId = nInvalid();
    boolean isOffScreen;
    int _nWidth;
    int _nHeight;

    static {
        nInitClass();
    }

    private Image(int id, boolean offScreen) {
        _nId = id;
        isOffScreen = offScreen;
        _nWidth = nGetWidth(id, offScreen);
        _nHeight = nGetHeight(id, offScreen);
    }

    /** A new mutable image of the size, every pixel white. */
    public static Image createImage(int width, int height) {
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException();
        }
        Image image = new Image(nCreateOffScreen(width, height), true);
        image.getGraphics().clearRect();
        return image;
    }

    /** The source itself when it is immutable, else an immutable copy. */
    public static Image createImage(Image source) {
        if (source == null) {
            throw new NullPointerException();
        }
        if (!source.isMutable()) {
            return source;
        }
        return createImage(source, 0, 0, source._nWidth, source._nHeight, 0);
    }

    /** An immutable image decoded from the resource of the name. */
    public static Image createImage(String name) throws IOException {
        if (name == null) {
            throw new NullPointerException();
        }
        InputStream in = Image.class.getResourceAsStream(name);
        if (in == null) {
            throw new IOException("no resource " + name);
        }
        try {
            return createImage(in);
        } finally {
            in.close();
        }
    }

    /** An immutable image decoded from length bytes of data from offset. */
    public static Image createImage(byte[] imageData, int imageOffset, int imageLength) {
        if (imageData == null) {
            throw new NullPointerException();
        }
        if (imageOffset < 0 || imageLength < 0 || (long) imageOffset + imageLength > imageData.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        try {
            return new Image(nCreateImage(imageData, imageOffset, imageLength), false);
        } catch (IOException e) {
            throw new IllegalArgumentException();
        }
    }

    /**
     * An immutable image of the region of the source, drawn with the
     * transform. Transparency of the source is kept; a mutable source is
     * opaque.
     */
    public static Image createImage(Image image, int x, int y, int width, int height, int transform) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (transform < 0 || transform > 7 || width <= 0 || height <= 0
                || x < 0 || y < 0 || (long) x + width > image._nWidth || (long) y + height > image._nHeight) {
            throw new IllegalArgumentException();
        }
        try {
            return new Image(nCreateRegion(image._nId, x, y, width, height, transform, image.isOffScreen), false);
        } catch (IllegalArgumentException e) {
            // The port makes no region images: built here from the pixels.
        }
        int[] source = new int[width * height];
        image.getRGB(source, 0, width, x, y, width, height);
        boolean turned = transform >= 4;
        int outWidth = turned ? height : width;
        int outHeight = turned ? width : height;
        int[] out = new int[width * height];
        for (int dy = 0; dy < outHeight; dy++) {
            for (int dx = 0; dx < outWidth; dx++) {
                int sx;
                int sy;
                switch (transform) {
                case 1: sx = dx; sy = height - 1 - dy; break;
                case 2: sx = width - 1 - dx; sy = dy; break;
                case 3: sx = width - 1 - dx; sy = height - 1 - dy; break;
                case 4: sx = dy; sy = dx; break;
                case 5: sx = dy; sy = height - 1 - dx; break;
                case 6: sx = width - 1 - dy; sy = dx; break;
                case 7: sx = width - 1 - dy; sy = height - 1 - dx; break;
                default: sx = dx; sy = dy; break;
                }
                out[dy * outWidth + dx] = source[sy * width + sx];
            }
        }
        return createRGBImage(out, outWidth, outHeight, true);
    }

    /** An immutable image decoded from the whole stream. */
    public static Image createImage(InputStream stream) throws IOException {
        if (stream == null) {
            throw new NullPointerException();
        }
        byte[] data = new byte[4096];
        int length = 0;
        for (;;) {
            if (length == data.length) {
                byte[] larger = new byte[data.length * 2];
                System.arraycopy(data, 0, larger, 0, length);
                data = larger;
            }
            int n = stream.read(data, length, data.length - length);
            if (n < 0) {
                break;
            }
            length += n;
        }
        return new Image(nCreateImage(data, 0, length), false);
    }

    /**
     * An immutable image of width x height ARGB words; without processAlpha
     * every pixel is opaque.
     */
    public static Image createRGBImage(int[] rgb, int width, int height, boolean processAlpha) {
        if (rgb == null) {
            throw new NullPointerException();
        }
        if (width <= 0 || height <= 0) {
            throw new IllegalArgumentException();
        }
        if ((long) width * height > rgb.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        return new Image(nCreateRGBImage(rgb, width, height, processAlpha), false);
    }

    /** A new Graphics drawing into this mutable image. */
    public Graphics getGraphics() {
        if (!isOffScreen) {
            throw new IllegalStateException();
        }
        return new Graphics(_nId, _nId, _nWidth, _nHeight, this);
    }

    public int getWidth() {
        return _nWidth;
    }

    public int getHeight() {
        return _nHeight;
    }

    public boolean isMutable() {
        return isOffScreen;
    }

    /**
     * Copies the ARGB words of the region (x, y, width, height) into rgbData:
     * row r at offset + r * scanlength.
     */
    public void getRGB(int[] rgbData, int offset, int scanlength, int x, int y, int width, int height) {
        if (rgbData == null) {
            throw new NullPointerException();
        }
        if (width <= 0 || height <= 0) {
            return;
        }
        if (x < 0 || y < 0 || (long) x + width > _nWidth || (long) y + height > _nHeight) {
            throw new IllegalArgumentException();
        }
        if (scanlength >= 0 ? scanlength < width : -(long) scanlength < width) {
            throw new IllegalArgumentException();
        }
        long span = (long) (height - 1) * scanlength;
        long first = offset + Math.min(0L, span);
        long last = offset + Math.max(0L, span) + width - 1;
        if (first < 0 || last >= rgbData.length) {
            throw new ArrayIndexOutOfBoundsException();
        }
        nGetRGB(_nId, rgbData, offset, (height - 1) * Math.abs(scanlength) + width, scanlength, x, y, width, height,
                isOffScreen);
    }

    private static native void nInitClass();

    private static native int nCreateImage(byte[] data, int offset, int length) throws IOException;

    private static native int nGetWidth(int id, boolean offScreen);

    private static native int nGetHeight(int id, boolean offScreen);

    private static native int nCreateOffScreen(int width, int height);

    private static native int nCreateRGBImage(int[] rgb, int width, int height, boolean processAlpha);

    private static native int nCreateRegion(int id, int x, int y, int width, int height, int transform,
            boolean offScreen);

    private static native void nGetRGB(int id, int[] rgb, int offset, int count, int scanlength, int x, int y,
            int width, int height, boolean offScreen);

    private static native int nInvalid();

    private native void finalize();
}
