package tests.midlet;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.midlet.MIDlet;

/**
 * Images and Graphics through the Java API: the exceptions of their
 * checks, pixels read back, regions in every transform against drawRegion,
 * and hashes of scenes drawn on mutable images. Prints one line per check
 * and destroys itself.
 */
public class Pixels extends MIDlet {
    private static final int[] ANCHORS = {Graphics.TOP | Graphics.LEFT, Graphics.TOP | Graphics.HCENTER,
        Graphics.TOP | Graphics.RIGHT, Graphics.VCENTER | Graphics.LEFT, Graphics.VCENTER | Graphics.HCENTER,
        Graphics.VCENTER | Graphics.RIGHT, Graphics.BOTTOM | Graphics.LEFT, Graphics.BOTTOM | Graphics.HCENTER,
        Graphics.BOTTOM | Graphics.RIGHT};

    protected void startApp() {
        try {
            images();
            regions();
            graphics();
            scenes();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static String name(Throwable t) {
        String n = t.getClass().getName();
        return n.substring(n.lastIndexOf('.') + 1);
    }

    private static void expect(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (Throwable t) {
            System.out.println(what + ": " + name(t));
        }
    }

    private static String hex(int v) {
        String s = Integer.toHexString(v);
        while (s.length() < 8) {
            s = "0" + s;
        }
        return s;
    }

    private static String words(int[] a) {
        StringBuffer b = new StringBuffer();
        for (int i = 0; i < a.length; i++) {
            b.append(i == 0 ? "" : " ").append(hex(a[i]));
        }
        return b.toString();
    }

    private static int[] rgb(Image image) {
        int[] out = new int[image.getWidth() * image.getHeight()];
        image.getRGB(out, 0, image.getWidth(), 0, 0, image.getWidth(), image.getHeight());
        return out;
    }

    private static int hash(Image image) {
        int[] p = rgb(image);
        int h = 17;
        for (int i = 0; i < p.length; i++) {
            h = h * 31 + p[i];
        }
        return h;
    }

    private void images() {
        expect("no bytes", new Runnable() {
            public void run() {
                Image.createImage(new byte[0], 0, 0);
            }
        });
        expect("not PNG", new Runnable() {
            public void run() {
                Image.createImage("GIF89a".getBytes(), 0, 6);
            }
        });
        expect("range past the array", new Runnable() {
            public void run() {
                Image.createImage(new byte[4], 3, 2);
            }
        });
        expect("null data", new Runnable() {
            public void run() {
                Image.createImage((byte[]) null, 0, 0);
            }
        });
        expect("width 0", new Runnable() {
            public void run() {
                Image.createImage(0, 5);
            }
        });
        expect("short ARGB array", new Runnable() {
            public void run() {
                Image.createRGBImage(new int[5], 2, 3, false);
            }
        });
        expect("immutable graphics", new Runnable() {
            public void run() {
                Image.createRGBImage(new int[1], 1, 1, false).getGraphics();
            }
        });
        Image white = Image.createImage(3, 2);
        System.out.println("mutable " + white.isMutable() + " " + white.getWidth() + "x" + white.getHeight() + ": "
                + words(rgb(white)));
        int[] argb = {0x80FFFFFF, 0xFFFFFFFF, 0x00123456, 0xFF123456};
        System.out.println("alpha: " + words(rgb(Image.createRGBImage(argb, 4, 1, true))));
        System.out.println("opaque: " + words(rgb(Image.createRGBImage(argb, 4, 1, false))));
        System.out.println("copy of mutable immutable: " + !Image.createImage(white).isMutable());
        final Image small = Image.createImage(4, 3);
        final int[] guarded = {7, 7, 7, 7, 7, 7};
        expect("read-back past the array", new Runnable() {
            public void run() {
                small.getRGB(guarded, 1, 4, 0, 0, 4, 2);
            }
        });
        expect("read-back outside the image", new Runnable() {
            public void run() {
                small.getRGB(guarded, 0, 4, 1, 0, 4, 1);
            }
        });
        expect("read-back scan below the width", new Runnable() {
            public void run() {
                small.getRGB(guarded, 0, 2, 0, 0, 3, 1);
            }
        });
        expect("read-back past 2^31", new Runnable() {
            public void run() {
                small.getRGB(guarded, 0, 4, Integer.MAX_VALUE, 0, 2, 1);
            }
        });
        System.out.println("guards: " + words(guarded));
        int[] upwards = new int[8];
        small.getRGB(upwards, 4, -4, 0, 0, 4, 2);
        System.out.println("upwards: " + words(upwards));
    }

    // Each region image, drawn on white, equals drawRegion of the region on
    // white; its transparent pixels are the source region's.
    private void regions() {
        int[] argb = new int[5 * 4];
        for (int i = 0; i < argb.length; i++) {
            argb[i] = (i % 3 == 0 ? 0 : 0xFF000000) | (i * 0x0C1830);
        }
        Image source = Image.createRGBImage(argb, 5, 4, true);
        for (int t = 0; t < 8; t++) {
            Image region = Image.createImage(source, 1, 1, 3, 2, t);
            int w = region.getWidth();
            int h = region.getHeight();
            Image a = Image.createImage(w, h);
            a.getGraphics().drawImage(region, 0, 0, Graphics.TOP | Graphics.LEFT);
            Image b = Image.createImage(w, h);
            b.getGraphics().drawRegion(source, 1, 1, 3, 2, t, 0, 0, Graphics.TOP | Graphics.LEFT);
            int transparent = 0;
            int[] p = rgb(region);
            for (int i = 0; i < p.length; i++) {
                transparent += (p[i] >>> 24) == 0 ? 1 : 0;
            }
            System.out.println("region " + t + ": " + w + "x" + h + " " + (hash(a) == hash(b) ? "equal" : "differ")
                    + ", " + transparent + " transparent, mutable " + region.isMutable());
        }
        final Image source2 = source;
        expect("region outside", new Runnable() {
            public void run() {
                Image.createImage(source2, 3, 0, 3, 1, 0);
            }
        });
        expect("region transform 8", new Runnable() {
            public void run() {
                Image.createImage(source2, 0, 0, 1, 1, 8);
            }
        });
    }

    private void graphics() {
        Image image = Image.createImage(8, 8);
        final Graphics g = image.getGraphics();
        expect("setColor(256, 0, 0)", new Runnable() {
            public void run() {
                g.setColor(256, 0, 0);
            }
        });
        expect("setColor(-1, 0, 0)", new Runnable() {
            public void run() {
                g.setColor(-1, 0, 0);
            }
        });
        g.setColor(0x12345678);
        System.out.println("color " + hex(g.getColor()) + " red " + g.getRedComponent() + " green "
                + g.getGreenComponent() + " blue " + g.getBlueComponent());
        g.setColor(0, 255, 0);
        System.out.println("gray of green " + g.getGrayScale());
        System.out.println("display color " + hex(g.getDisplayColor(0x123456)));
        g.translate(2, 3);
        g.setClip(1, 1, -4, 5);
        System.out.println("clip " + g.getClipX() + "," + g.getClipY() + "," + g.getClipWidth() + ","
                + g.getClipHeight() + " translate " + g.getTranslateX() + "," + g.getTranslateY());
        g.setClip(-2, -3, 8, 8);
        g.clipRect(0, 0, 100, 2);
        System.out.println("clipRect " + g.getClipX() + "," + g.getClipY() + "," + g.getClipWidth() + ","
                + g.getClipHeight());
        final Image self = image;
        expect("drawRegion onto itself", new Runnable() {
            public void run() {
                g.drawRegion(self, 0, 0, 1, 1, 0, 0, 0, Graphics.TOP | Graphics.LEFT);
            }
        });
        expect("drawImage anchor TOP alone", new Runnable() {
            public void run() {
                g.drawImage(self, 0, 0, Graphics.TOP);
            }
        });
        expect("drawRGB past the array", new Runnable() {
            public void run() {
                g.drawRGB(new int[10], 5, 3, 0, 0, 3, 3, false);
            }
        });
        expect("drawRGB scan -1000000", new Runnable() {
            public void run() {
                g.drawRGB(new int[] {0xFF0000FF}, 0, -1000000, 0, 0, 1, 1, false);
            }
        });
        expect("drawing after the image is dropped", new Runnable() {
            public void run() {
                Graphics orphan = Image.createImage(16, 16).getGraphics();
                for (int i = 0; i < 4; i++) {
                    new Sprite(Image.createImage(32, 32)).getWidth();
                    System.gc();
                }
                orphan.fillRect(0, 0, 16, 16);
            }
        });
        expect("getFont", new Runnable() {
            public void run() {
                if (g.getFont() != javax.microedition.lcdui.Font.getDefaultFont()) {
                    throw new RuntimeException();
                }
            }
        });
    }

    // Hashes of scenes: shapes, regions at every anchor, copies, ARGB rows
    // and clips under translation.
    private void scenes() {
        Image scene = Image.createImage(48, 40);
        Graphics g = scene.getGraphics();
        g.setColor(0xC03020);
        g.drawLine(0, 0, 47, 39);
        g.fillRect(3, 4, 10, 6);
        g.setStrokeStyle(Graphics.DOTTED);
        g.drawRect(20, 2, 12, 9);
        g.setStrokeStyle(Graphics.SOLID);
        g.drawRoundRect(2, 20, 14, 10, 6, 4);
        g.fillRoundRect(18, 20, 12, 8, 4, 4);
        g.drawArc(30, 20, 14, 12, 30, -60);
        g.fillArc(34, 2, 10, 10, 90, 180);
        g.fillTriangle(5, 35, 15, 39, 25, 30);
        System.out.println("shapes " + hex(hash(scene)));

        int[] argb = new int[5 * 3];
        for (int i = 0; i < argb.length; i++) {
            argb[i] = 0xFF000000 | (i * 0x0F0D0B);
        }
        Image region = Image.createRGBImage(argb, 5, 3, false);
        for (int t = 0; t < 8; t++) {
            Image canvas = Image.createImage(24, 24);
            Graphics c = canvas.getGraphics();
            for (int a = 0; a < ANCHORS.length; a++) {
                c.drawRegion(region, 1, 0, 4, 3, t, 4 + (a % 3) * 8, 4 + (a / 3) * 8, ANCHORS[a]);
            }
            System.out.println("regions " + t + " " + hex(hash(canvas)));
        }

        Image copies = Image.createImage(16, 12);
        Graphics c = copies.getGraphics();
        int[] pattern = new int[16 * 12];
        for (int i = 0; i < pattern.length; i++) {
            pattern[i] = 0xFF000000 | (i * 0x010305);
        }
        c.drawRGB(pattern, 0, 16, 0, 0, 16, 12, false);
        c.translate(1, 1);
        c.copyArea(3, 3, 8, 6, 6, 5, Graphics.TOP | Graphics.LEFT);
        c.copyArea(3, 3, 8, 6, 0, 1, Graphics.TOP | Graphics.LEFT);
        System.out.println("copies " + hex(hash(copies)));

        Image rows = Image.createImage(12, 8);
        Graphics r = rows.getGraphics();
        int[] words = {0x80FF0000, 0x00FF0000, 0xF8FF0000, 0xFF00FF00, 0x7F0000FF, 0xFFFFFFFF};
        r.drawRGB(words, 0, 3, 1, 1, 3, 2, true);
        r.drawRGB(words, 3, -3, 6, 1, 3, 2, false);
        r.translate(4, 4);
        r.setClip(-3, -3, 5, 5);
        r.fillRect(-4, -4, 20, 20);
        System.out.println("rows and clips " + hex(hash(rows)));
    }
}
