package tests.midlet;

import java.io.IOException;
import java.io.InputStream;
import javax.microedition.lcdui.Image;
import javax.microedition.midlet.MIDlet;

/**
 * Images against the run's pixel budget: an 8000 x 8000 PNG is refused
 * from its header alone, a 1000 x 1000 one decodes, 200 dropped images of
 * 1 MiB each come back to the budget, and a mutable image past the budget
 * is refused like a decoded one.
 */
public class ImageBudget extends MIDlet {
    protected void startApp() {
        try {
            byte[] huge = read("/tests/midlet/huge.png");
            byte[] large = read("/tests/midlet/large.png");
            byte[] mib = read("/tests/midlet/mib.png");
            System.out.println("8000x8000: " + create(huge));
            System.out.println("1000x1000: " + create(large));
            int made = 0;
            try {
                for (; made < 200; made++) {
                    Image.createImage(mib, 0, mib.length);
                }
            } catch (OutOfMemoryError e) {
                // The budget ran out: made tells when.
            }
            System.out.println("1 MiB images made and dropped: " + made);
            try {
                Image.createImage(4096, 4096);
                System.out.println("mutable 4096x4096: made");
            } catch (OutOfMemoryError e) {
                System.out.println("mutable 4096x4096: OutOfMemoryError");
            }
        } catch (IOException e) {
            System.out.println("resource: IOException");
        }
        notifyDestroyed();
    }

    private static String create(byte[] data) {
        try {
            Image image = Image.createImage(data, 0, data.length);
            return image.getWidth() + "x" + image.getHeight();
        } catch (OutOfMemoryError e) {
            return "OutOfMemoryError";
        }
    }

    private static byte[] read(String name) throws IOException {
        InputStream in = ImageBudget.class.getResourceAsStream(name);
        byte[] buffer = new byte[4096];
        byte[] data = new byte[0];
        for (int n = in.read(buffer); n > 0; n = in.read(buffer)) {
            byte[] grown = new byte[data.length + n];
            System.arraycopy(data, 0, grown, 0, data.length);
            System.arraycopy(buffer, 0, grown, data.length, n);
            data = grown;
        }
        in.close();
        return data;
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }
}
