package tests.midlet;

/**
 * Prints the sprite tables: positions and reference pixels after every
 * transform and reference-pixel call, and collisions of sprite pairs in all
 * 8 x 8 transforms and of sprites with images, at box and pixel level. The
 * same lines come from the VM's Sprite and from the HotSpot reference.
 */
public final class SpriteTables {
    private SpriteTables() {
    }

    // Frames of 6 x 4 (3 x 2 of them) with transparent holes that differ
    // per frame.
    static int[] frames() {
        int w = 18;
        int h = 8;
        int[] p = new int[w * h];
        for (int y = 0; y < h; y++) {
            for (int x = 0; x < w; x++) {
                int f = (x / 6) + 3 * (y / 4);
                int fx = x % 6;
                int fy = y % 4;
                boolean hole = (fx + 2 * fy + f) % 4 == 0 || (fx == 5 && fy > f % 3);
                p[y * w + x] = hole ? 0 : 0xFF000000 | (f * 0x203040 + fx * 0x0804 + fy * 0x100000);
            }
        }
        return p;
    }

    static String where(SpriteApi api, Object s) {
        int[] w = api.where(s);
        return "at " + w[0] + "," + w[1] + " size " + w[2] + "x" + w[3] + " ref " + w[4] + "," + w[5];
    }

    public static void print(SpriteApi api) {
        int[] pic = frames();
        Object s = api.create(pic, 18, 8, 6, 4);
        api.setPosition(s, 7, -3);
        api.defineReferencePixel(s, 4, 1);
        System.out.println("defined 4,1: " + where(api, s));
        for (int t = 0; t < 8; t++) {
            api.setTransform(s, t);
            System.out.println("transform " + t + ": " + where(api, s));
            api.defineReferencePixel(s, t % 6, (t * 3) % 4);
            System.out.println("  defined " + (t % 6) + "," + ((t * 3) % 4) + ": " + where(api, s));
            api.setRefPixelPosition(s, 10 + t, 20 - t);
            System.out.println("  ref to " + (10 + t) + "," + (20 - t) + ": " + where(api, s));
        }

        int[][] rects = {{0, 0, 6, 4}, {1, 1, 3, 2}, {2, 0, 4, 3}};
        int[][] offsets = {{0, 0}, {3, 1}, {-2, 2}, {4, -3}, {5, 0}, {-1, -1}};
        for (int r = 0; r < rects.length; r++) {
            StringBuffer line = new StringBuffer();
            for (int ta = 0; ta < 8; ta++) {
                line.setLength(0);
                line.append("rect " + r + " a " + ta + ":");
                for (int tb = 0; tb < 8; tb++) {
                    Object a = api.create(pic, 18, 8, 6, 4);
                    Object b = api.create(pic, 18, 8, 6, 4);
                    api.setFrame(a, 4);
                    api.setFrame(b, (ta + tb) % 6);
                    api.defineCollisionRectangle(a, rects[r][0], rects[r][1], rects[r][2], rects[r][3]);
                    api.defineCollisionRectangle(b, rects[(r + 1) % 3][0], rects[(r + 1) % 3][1],
                            rects[(r + 1) % 3][2], rects[(r + 1) % 3][3]);
                    api.setTransform(a, ta);
                    api.setTransform(b, tb);
                    line.append(' ');
                    for (int o = 0; o < offsets.length; o++) {
                        api.setPosition(a, 10, 10);
                        api.setPosition(b, 10 + offsets[o][0], 10 + offsets[o][1]);
                        line.append(api.collides(a, b, false) ? 'B' : '.');
                        line.append(api.collides(a, b, true) ? 'P' : '.');
                    }
                }
                System.out.println(line.toString());
            }
        }

        int[] image = new int[5 * 3];
        for (int i = 0; i < image.length; i++) {
            image[i] = i % 4 == 1 ? 0 : 0xFF808080;
        }
        for (int t = 0; t < 8; t++) {
            StringBuffer line = new StringBuffer("image " + t + ":");
            Object a = api.create(pic, 18, 8, 6, 4);
            api.setFrame(a, 2);
            api.defineCollisionRectangle(a, 1, 0, 5, 3);
            api.setTransform(a, t);
            api.setPosition(a, 0, 0);
            for (int y = -3; y <= 4; y++) {
                for (int x = -5; x <= 6; x += 2) {
                    line.append(api.collidesWithImage(a, image, 5, 3, x, y, false) ? 'B' : '.');
                    line.append(api.collidesWithImage(a, image, 5, 3, x, y, true) ? 'P' : '.');
                }
            }
            System.out.println(line.toString());
        }

        // A 3 x 2 grid of the frames as tiles, some cells empty.
        Object grid = api.createTiled(pic, 18, 8, 6, 4, 3, 2, 2, 1);
        api.setCell(grid, 0, 0, 1);
        api.setCell(grid, 2, 0, 5);
        api.setCell(grid, 1, 1, 3);
        for (int t = 0; t < 8; t++) {
            StringBuffer line = new StringBuffer("tiles " + t + ":");
            Object a = api.create(pic, 18, 8, 6, 4);
            api.setFrame(a, (t + 1) % 6);
            api.defineCollisionRectangle(a, 0, 1, 6, 3);
            api.setTransform(a, t);
            for (int y = -3; y <= 9; y += 2) {
                for (int x = -4; x <= 20; x += 3) {
                    api.setPosition(a, x, y);
                    line.append(api.collidesWithTiled(a, grid, false) ? 'B' : '.');
                    line.append(api.collidesWithTiled(a, grid, true) ? 'P' : '.');
                }
            }
            System.out.println(line.toString());
        }
    }
}
