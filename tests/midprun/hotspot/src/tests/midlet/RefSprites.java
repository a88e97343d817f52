package tests.midlet;

/**
 * A reference sprite written from MIDP's definitions, for HotSpot: a frame
 * is turned by its transform about the reference pixel, which keeps its
 * place on the screen; the collision rectangle turns with the frame; two
 * parts collide where their turned collision rectangles overlap and, at
 * pixel level, where both are opaque at one screen pixel (pixels outside a
 * frame are transparent).
 */
public final class RefSprites implements SpriteApi {
    static final class Tiled {
        int[] argb;
        int imageWidth;
        int tw;
        int th;
        int columns;
        int x;
        int y;
        int[][] cells;
    }

    static final class Ref {
        int[] argb;
        int imageWidth;
        int fw;
        int fh;
        int columns;
        int frame;
        int t;
        int refX;
        int refY;
        int x;
        int y;
        int cx;
        int cy;
        int cw;
        int ch;
    }

    // A frame pixel's place in the turned frame.
    static int[] turn(int t, int px, int py, int fw, int fh) {
        switch (t) {
        case 1: return new int[] {px, fh - 1 - py};
        case 2: return new int[] {fw - 1 - px, py};
        case 3: return new int[] {fw - 1 - px, fh - 1 - py};
        case 4: return new int[] {py, px};
        case 5: return new int[] {fh - 1 - py, px};
        case 6: return new int[] {py, fw - 1 - px};
        case 7: return new int[] {fh - 1 - py, fw - 1 - px};
        default: return new int[] {px, py};
        }
    }

    // The frame pixel shown at a place of the turned frame.
    static int[] unturn(int t, int dx, int dy, int fw, int fh) {
        switch (t) {
        case 1: return new int[] {dx, fh - 1 - dy};
        case 2: return new int[] {fw - 1 - dx, dy};
        case 3: return new int[] {fw - 1 - dx, fh - 1 - dy};
        case 4: return new int[] {dy, dx};
        case 5: return new int[] {dy, fh - 1 - dx};
        case 6: return new int[] {fw - 1 - dy, dx};
        case 7: return new int[] {fw - 1 - dy, fh - 1 - dx};
        default: return new int[] {dx, dy};
        }
    }

    static int[] ref(Ref s) {
        return turn(s.t, s.refX, s.refY, s.fw, s.fh);
    }

    // The turned collision rectangle on the screen: x, y, width, height.
    static int[] box(Ref s) {
        if (s.cw <= 0 || s.ch <= 0) {
            return new int[] {s.x, s.y, 0, 0};
        }
        int[] a = turn(s.t, s.cx, s.cy, s.fw, s.fh);
        int[] b = turn(s.t, s.cx + s.cw - 1, s.cy + s.ch - 1, s.fw, s.fh);
        int left = Math.min(a[0], b[0]);
        int top = Math.min(a[1], b[1]);
        return new int[] {s.x + left, s.y + top, Math.abs(a[0] - b[0]) + 1, Math.abs(a[1] - b[1]) + 1};
    }

    static boolean opaque(Ref s, int sx, int sy) {
        int w = s.t >= 4 ? s.fh : s.fw;
        int h = s.t >= 4 ? s.fw : s.fh;
        int dx = sx - s.x;
        int dy = sy - s.y;
        if (dx < 0 || dy < 0 || dx >= w || dy >= h) {
            return false;
        }
        int[] p = unturn(s.t, dx, dy, s.fw, s.fh);
        int ix = s.fw * (s.frame % s.columns) + p[0];
        int iy = s.fh * (s.frame / s.columns) + p[1];
        return (s.argb[iy * s.imageWidth + ix] >>> 24) != 0;
    }

    // The overlap of two boxes, or null.
    static int[] overlap(int[] a, int[] b) {
        int left = Math.max(a[0], b[0]);
        int top = Math.max(a[1], b[1]);
        int right = Math.min(a[0] + a[2], b[0] + b[2]);
        int bottom = Math.min(a[1] + a[3], b[1] + b[3]);
        return left < right && top < bottom ? new int[] {left, top, right, bottom} : null;
    }

    public Object create(int[] argb, int width, int height, int frameWidth, int frameHeight) {
        Ref s = new Ref();
        s.argb = argb;
        s.imageWidth = width;
        s.fw = frameWidth;
        s.fh = frameHeight;
        s.columns = width / frameWidth;
        s.cw = frameWidth;
        s.ch = frameHeight;
        return s;
    }

    public void setFrame(Object sprite, int frame) {
        ((Ref) sprite).frame = frame;
    }

    public void setTransform(Object sprite, int transform) {
        Ref s = (Ref) sprite;
        int[] before = ref(s);
        int screenX = s.x + before[0];
        int screenY = s.y + before[1];
        s.t = transform;
        int[] after = ref(s);
        s.x = screenX - after[0];
        s.y = screenY - after[1];
    }

    public void defineReferencePixel(Object sprite, int x, int y) {
        ((Ref) sprite).refX = x;
        ((Ref) sprite).refY = y;
    }

    public void setRefPixelPosition(Object sprite, int x, int y) {
        Ref s = (Ref) sprite;
        int[] r = ref(s);
        s.x = x - r[0];
        s.y = y - r[1];
    }

    public void setPosition(Object sprite, int x, int y) {
        ((Ref) sprite).x = x;
        ((Ref) sprite).y = y;
    }

    public void defineCollisionRectangle(Object sprite, int x, int y, int width, int height) {
        Ref s = (Ref) sprite;
        s.cx = x;
        s.cy = y;
        s.cw = width;
        s.ch = height;
    }

    public int[] where(Object sprite) {
        Ref s = (Ref) sprite;
        int[] r = ref(s);
        return new int[] {s.x, s.y, s.t >= 4 ? s.fh : s.fw, s.t >= 4 ? s.fw : s.fh, s.x + r[0], s.y + r[1]};
    }

    public boolean collides(Object a, Object b, boolean pixelLevel) {
        Ref p = (Ref) a;
        Ref q = (Ref) b;
        int[] o = overlap(box(p), box(q));
        if (o == null || !pixelLevel) {
            return o != null;
        }
        for (int y = o[1]; y < o[3]; y++) {
            for (int x = o[0]; x < o[2]; x++) {
                if (opaque(p, x, y) && opaque(q, x, y)) {
                    return true;
                }
            }
        }
        return false;
    }

    public boolean collidesWithImage(Object sprite, int[] argb, int width, int height, int x, int y,
            boolean pixelLevel) {
        Ref s = (Ref) sprite;
        int[] o = overlap(box(s), new int[] {x, y, width, height});
        if (o == null || !pixelLevel) {
            return o != null;
        }
        for (int sy = o[1]; sy < o[3]; sy++) {
            for (int sx = o[0]; sx < o[2]; sx++) {
                if (opaque(s, sx, sy) && (argb[(sy - y) * width + (sx - x)] >>> 24) != 0) {
                    return true;
                }
            }
        }
        return false;
    }

    public Object createTiled(int[] argb, int width, int height, int tileWidth, int tileHeight, int columns,
            int rows, int x, int y) {
        Tiled t = new Tiled();
        t.argb = argb;
        t.imageWidth = width;
        t.tw = tileWidth;
        t.th = tileHeight;
        t.columns = width / tileWidth;
        t.x = x;
        t.y = y;
        t.cells = new int[rows][columns];
        return t;
    }

    public void setCell(Object tiled, int column, int row, int tile) {
        ((Tiled) tiled).cells[row][column] = tile;
    }

    // A tiled layer collides where one of its non-empty cells does, as an
    // image of the tile at the cell's place.
    public boolean collidesWithTiled(Object sprite, Object tiled, boolean pixelLevel) {
        Ref s = (Ref) sprite;
        Tiled t = (Tiled) tiled;
        for (int r = 0; r < t.cells.length; r++) {
            for (int c = 0; c < t.cells[r].length; c++) {
                int tile = t.cells[r][c];
                if (tile <= 0) {
                    continue;
                }
                int[] pixels = new int[t.tw * t.th];
                int sx = ((tile - 1) % t.columns) * t.tw;
                int sy = ((tile - 1) / t.columns) * t.th;
                for (int y = 0; y < t.th; y++) {
                    for (int x = 0; x < t.tw; x++) {
                        pixels[y * t.tw + x] = t.argb[(sy + y) * t.imageWidth + sx + x];
                    }
                }
                if (collidesWithImage(s, pixels, t.tw, t.th, t.x + c * t.tw, t.y + r * t.th, pixelLevel)) {
                    return true;
                }
            }
        }
        return false;
    }
}
