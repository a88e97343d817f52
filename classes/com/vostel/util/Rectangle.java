package com.vostel.util;

/**
 * A rectangle of ints (x, y, width, height) and the rectangle rules of the
 * display: a point on an edge counts as inside; overlaps count sizes of 0
 * as lines or points; intersection and union saturate far edges that
 * overflow at 0x7FFFFFFF.
 */
public class Rectangle {
    public int x;
    public int y;
    public int width;
    public int height;

    static {
        nInitialize();
    }

    public Rectangle() {
    }

    public Rectangle(int x, int y, int width, int height) {
        this.x = x;
        this.y = y;
        this.width = width;
        this.height = height;
    }

    /** Looks the class and its four fields up: 1 when the class exists, else 0. */
    private static native int nInitialize();

    private static native boolean nContainsPoint(int x, int y, int w, int h, int px, int py);

    /** Whether the point lies in this rectangle, edges included. */
    public boolean containsPoint(int px, int py) {
        return nContainsPoint(x, y, width, height, px, py);
    }

    /** Whether both corners of the second rectangle lie in the first, edges included. */
    public static native boolean contains(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);

    /** Whether the two rectangles overlap; a size of 0 still counts. */
    public static native boolean intersects(int x1, int y1, int w1, int h1, int x2, int y2, int w2, int h2);

    /** Cuts r down to (x, y, w, h) in place; returns r. */
    public static native Rectangle intersection(Rectangle r, int x, int y, int w, int h);

    /** Grows r over (x, y, w, h) in place; returns r. */
    public static native Rectangle union(Rectangle r, int x, int y, int w, int h);
}
