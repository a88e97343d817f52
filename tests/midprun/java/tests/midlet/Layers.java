package tests.midlet;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.LayerManager;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;
import javax.microedition.midlet.MIDlet;

/**
 * Sprites, tiled layers and the layer manager through the Java API: the
 * geometry after transforms and reference-pixel calls, frame stepping, the
 * index checks with their messages, collisions, and hashes of painted
 * scenes. Prints one line per check and destroys itself.
 */
public class Layers extends MIDlet {
    private static final String[] TRANSFORMS = {"NONE", "MIRROR_ROT180", "MIRROR", "ROT180", "MIRROR_ROT270",
        "ROT90", "ROT270", "MIRROR_ROT90"};

    protected void startApp() {
        try {
            sprites();
            tiles();
            collisions();
            scenes();
            shifted();
        } catch (Throwable t) {
            System.out.println("unexpected " + t);
        }
        notifyDestroyed();
    }

    protected void pauseApp() {
    }

    protected void destroyApp(boolean unconditional) {
    }

    private static String where(Sprite s) {
        return s.getX() + "," + s.getY() + " " + s.getWidth() + "x" + s.getHeight() + " ref " + s.getRefPixelX() + ","
                + s.getRefPixelY();
    }

    private static int hash(Image image) {
        int[] p = new int[image.getWidth() * image.getHeight()];
        image.getRGB(p, 0, image.getWidth(), 0, 0, image.getWidth(), image.getHeight());
        int h = 17;
        for (int i = 0; i < p.length; i++) {
            h = h * 31 + p[i];
        }
        return h;
    }

    // Frames of 16 x 24 cut from a picture of 3 x 2 frames, each frame
    // with its own colour and a marked corner.
    private static Image frames() {
        Image image = Image.createImage(48, 48);
        Graphics g = image.getGraphics();
        for (int f = 0; f < 6; f++) {
            int x = (f % 3) * 16;
            int y = (f / 3) * 24;
            g.setColor(0x202020 * (f + 1));
            g.fillRect(x, y, 16, 24);
            g.setColor(0xFF0000);
            g.fillRect(x, y, 3, 2);
        }
        return image;
    }

    private void sprites() {
        final Sprite s = new Sprite(frames(), 16, 24);
        s.setPosition(10, 10);
        s.setTransform(Sprite.TRANS_ROT90);
        System.out.println("ROT90 at (10, 10): " + where(s));
        s.setTransform(Sprite.TRANS_NONE);
        s.defineReferencePixel(3, 5);
        for (int t = 0; t < 8; t++) {
            s.setTransform(t);
            System.out.println(TRANSFORMS[t] + ": " + where(s));
        }
        s.setRefPixelPosition(100, 50);
        System.out.println("ref at (100, 50): " + where(s));
        Expect.expect("setTransform(-1)", new Runnable() {
            public void run() {
                s.setTransform(-1);
            }
        });
        Expect.expect("setTransform(8)", new Runnable() {
            public void run() {
                s.setTransform(8);
            }
        });
        System.out.println("after refused transforms: " + where(s));
        Expect.expect("setFrame(-1)", new Runnable() {
            public void run() {
                s.setFrame(-1);
            }
        });
        s.setFrame(5);
        s.nextFrame();
        System.out.println("next after last: " + s.getFrame());
        s.prevFrame();
        System.out.println("previous before first: " + s.getFrame());
        s.setFrameSequence(new int[] {4, 1, 1});
        System.out.println("sequence length " + s.getFrameSequenceLength() + " frames " + s.getRawFrameCount());
        Expect.expect("sequence with frame 6", new Runnable() {
            public void run() {
                s.setFrameSequence(new int[] {6});
            }
        });
        Expect.expect("negative collision width", new Runnable() {
            public void run() {
                s.defineCollisionRectangle(0, 0, -1, 2);
            }
        });
        Expect.expect("frame size not dividing", new Runnable() {
            public void run() {
                new Sprite(frames(), 7, 24);
            }
        });
        Sprite copy = new Sprite(s);
        System.out.println("copy: " + where(copy) + " frame " + copy.getFrame());
        s.setFrame(2);
        s.setImage(frames(), 16, 24);
        System.out.println("same frames: sequence " + s.getFrameSequenceLength() + " frame " + s.getFrame() + " "
                + where(s));
        s.setImage(Image.createImage(8, 16), 8, 8);
        System.out.println("fewer, smaller frames: sequence " + s.getFrameSequenceLength() + " frame " + s.getFrame()
                + " " + where(s));
    }

    private void tiles() {
        final TiledLayer t = new TiledLayer(4, 3, frames(), 16, 24);
        System.out.println("tiled " + t.getWidth() + "x" + t.getHeight() + " cells " + t.getColumns() + "x" + t.getRows());
        System.out.println("animated " + t.createAnimatedTile(6) + " " + t.createAnimatedTile(0));
        Expect.expect("createAnimatedTile(7)", new Runnable() {
            public void run() {
                t.createAnimatedTile(7);
            }
        });
        Expect.expect("setAnimatedTile(-3, 1)", new Runnable() {
            public void run() {
                t.setAnimatedTile(-3, 1);
            }
        });
        Expect.expect("getAnimatedTile(0)", new Runnable() {
            public void run() {
                t.getAnimatedTile(0);
            }
        });
        Expect.expect("setCell with tile -3", new Runnable() {
            public void run() {
                t.setCell(0, 0, -3);
            }
        });
        Expect.expect("getCell(4, 0)", new Runnable() {
            public void run() {
                t.getCell(4, 0);
            }
        });
        Expect.expect("fillCells of no columns outside", new Runnable() {
            public void run() {
                t.fillCells(50, 50, 0, 3, 1);
            }
        });
        Expect.expect("fillCells(-1 columns)", new Runnable() {
            public void run() {
                t.fillCells(0, 0, -1, 3, 1);
            }
        });
        Expect.expect("fillCells past the grid", new Runnable() {
            public void run() {
                t.fillCells(1, 0, 4, 1, 1);
            }
        });
        t.fillCells(1, 1, 3, 2, 4);
        t.setCell(0, 2, -2);
        t.setAnimatedTile(-2, 5);
        System.out.println("cells " + t.getCell(3, 2) + " " + t.getCell(0, 1) + " " + t.getCell(0, 2) + " animated "
                + t.getAnimatedTile(-2));
        t.setStaticTileSet(Image.createImage(16, 24), 16, 24);
        System.out.println("fewer tiles: cell " + t.getCell(3, 2) + " " + t.getCell(0, 2));
    }

    private void collisions() {
        Sprite a = new Sprite(frames(), 16, 24);
        Sprite b = new Sprite(frames(), 16, 24);
        b.setPosition(15, 23);
        System.out.println("overlapping corner: " + a.collidesWith(b, false));
        b.setPosition(16, 0);
        System.out.println("touching edges: " + a.collidesWith(b, false));
        b.setPosition(5, 5);
        a.setVisible(false);
        System.out.println("hidden: " + a.collidesWith(b, false));
        final Sprite hidden = a;
        Expect.expect("null sprite", new Runnable() {
            public void run() {
                hidden.collidesWith((Sprite) null, false);
            }
        });
        a.setVisible(true);
        a.defineCollisionRectangle(0, 0, 2, 2);
        System.out.println("small box: " + a.collidesWith(b, false));
        TiledLayer t = new TiledLayer(2, 2, frames(), 16, 24);
        t.setPosition(0, 0);
        System.out.println("empty tiles: " + a.collidesWith(t, false));
        t.setCell(0, 0, 1);
        System.out.println("a tile: " + a.collidesWith(t, false));
        System.out.println("an image: " + a.collidesWith(Image.createImage(4, 4), 1, 1, true));
    }

    private void scenes() {
        Image scene = Image.createImage(64, 64);
        Graphics g = scene.getGraphics();
        Sprite s = new Sprite(frames(), 16, 24);
        s.setFrame(4);
        s.defineReferencePixel(8, 12);
        s.setRefPixelPosition(20, 20);
        s.setTransform(Sprite.TRANS_MIRROR_ROT90);
        TiledLayer t = new TiledLayer(3, 2, frames(), 16, 24);
        t.fillCells(0, 0, 3, 2, 2);
        t.setCell(1, 1, t.createAnimatedTile(5));
        t.setPosition(-5, 8);
        LayerManager m = new LayerManager();
        m.append(s);
        m.append(t);
        m.setViewWindow(2, 2, 50, 40);
        g.translate(3, 1);
        m.paint(g, 4, 4);
        System.out.println("layers " + Integer.toHexString(hash(scene)) + " size " + m.getSize());
    }

    // A fresh LayerManager (its view window as large as ints go) painted at
    // (x, y) shows the picture it paints at (0, 0), moved by (x, y).
    private void shifted() {
        int[] at = {0, 0, 0, 1, 3, 7};
        int[] base = null;
        for (int k = 0; k < at.length; k += 2) {
            TiledLayer t = new TiledLayer(3, 2, frames(), 16, 24);
            t.fillCells(0, 0, 3, 2, 4);
            t.setCell(2, 1, 6);
            LayerManager m = new LayerManager();
            m.append(t);
            Image scene = Image.createImage(60, 60);
            m.paint(scene.getGraphics(), at[k], at[k + 1]);
            int[] p = new int[60 * 60];
            scene.getRGB(p, 0, 60, 0, 0, 60, 60);
            if (base == null) {
                base = p;
                continue;
            }
            int white = base[60 * 60 - 1];
            int moved = 0;
            for (int y = 0; y < 60; y++) {
                for (int x = 0; x < 60; x++) {
                    int was = x >= at[k] && y >= at[k + 1] ? base[(y - at[k + 1]) * 60 + x - at[k]] : white;
                    if (p[y * 60 + x] == was) {
                        moved++;
                    }
                }
            }
            System.out.println("fresh manager at (" + at[k] + ", " + at[k + 1] + "): " + moved
                    + " of 3600 pixels as at (0, 0) moved");
        }
    }
}
