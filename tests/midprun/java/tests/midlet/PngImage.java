package tests.midlet;

import java.io.IOException;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * Decodes a 3 x 2 RGBA PNG from a byte array, from the middle of a larger
 * one and as the resource tests/midlet/tiny.png of the suite, and prints
 * the pixels read back: opaque, half-transparent (transparent on this
 * 16-bit surface) and transparent ones.
 */
public class PngImage extends MIDlet {
    private static final byte[] PNG = {-119, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13, 73, 72, 68, 82, 0, 0, 0, 3,
        0, 0, 0, 2, 8, 6, 0, 0, 0, -99, 116, 102, 26, 0, 0, 0, 27, 73, 68, 65, 84, 120, -100, 99, -8, -49, -64, -16,
        31, 8, 27, 64, 20, -61, 127, 32, 96, 0, 82, 2, 10, 14, -1, 1, -117, -72, 10, -25, 82, 54, 108, -4, 0, 0, 0,
        0, 73, 69, 78, 68, -82, 66, 96, -126};

    protected void startApp() {
        print("whole", Image.createImage(PNG, 0, PNG.length));
        byte[] padded = new byte[PNG.length + 10];
        System.arraycopy(PNG, 0, padded, 5, PNG.length);
        print("from offset 5", Image.createImage(padded, 5, PNG.length));
        try {
            Image.createImage(PNG, 0, PNG.length - 20);
            System.out.println("truncated: decoded");
        } catch (IllegalArgumentException e) {
            System.out.println("truncated: IllegalArgumentException");
        }
        try {
            print("resource", Image.createImage("/tests/midlet/tiny.png"));
        } catch (IOException e) {
            System.out.println("resource: IOException");
        }
        try {
            Image.createImage("/tests/midlet/none.png");
            System.out.println("missing resource: decoded");
        } catch (IOException e) {
            System.out.println("missing resource: IOException");
        }
        notifyDestroyed();
    }

    private static void print(String what, Image image) {
        int[] p = new int[6];
        image.getRGB(p, 0, 3, 0, 0, 3, 2);
        StringBuffer b = new StringBuffer(what + " " + image.getWidth() + "x" + image.getHeight() + " mutable "
                + image.isMutable() + ":");
        for (int i = 0; i < p.length; i++) {
            b.append(' ').append(Integer.toHexString(p[i]));
        }
        System.out.println(b.toString());
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
