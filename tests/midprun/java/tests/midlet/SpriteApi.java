package tests.midlet;

/**
 * The sprite operations the sprite tables use: the real Sprite on the VM
 * (MidpSprites), a reference written from MIDP's definitions on HotSpot.
 * Pictures are ARGB arrays whose alpha is 0x00 or 0xFF.
 */
public interface SpriteApi {
    Object create(int[] argb, int width, int height, int frameWidth, int frameHeight);

    void setFrame(Object sprite, int frame);

    void setTransform(Object sprite, int transform);

    void defineReferencePixel(Object sprite, int x, int y);

    void setRefPixelPosition(Object sprite, int x, int y);

    void setPosition(Object sprite, int x, int y);

    void defineCollisionRectangle(Object sprite, int x, int y, int width, int height);

    /** x, y, width, height, reference pixel x and y. */
    int[] where(Object sprite);

    boolean collides(Object a, Object b, boolean pixelLevel);

    boolean collidesWithImage(Object sprite, int[] argb, int width, int height, int x, int y, boolean pixelLevel);

    /** A tiled layer of columns x rows empty cells at (x, y). */
    Object createTiled(int[] argb, int width, int height, int tileWidth, int tileHeight, int columns, int rows, int x,
            int y);

    void setCell(Object tiled, int column, int row, int tile);

    boolean collidesWithTiled(Object sprite, Object tiled, boolean pixelLevel);
}
