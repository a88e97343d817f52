package tests.midlet;

import javax.microedition.lcdui.Image;
import javax.microedition.lcdui.game.Sprite;
import javax.microedition.lcdui.game.TiledLayer;

/** The sprite tables' operations over the VM's Sprite. */
public final class MidpSprites implements SpriteApi {
    public Object create(int[] argb, int width, int height, int frameWidth, int frameHeight) {
        return new Sprite(Image.createRGBImage(argb, width, height, true), frameWidth, frameHeight);
    }

    public void setFrame(Object sprite, int frame) {
        ((Sprite) sprite).setFrame(frame);
    }

    public void setTransform(Object sprite, int transform) {
        ((Sprite) sprite).setTransform(transform);
    }

    public void defineReferencePixel(Object sprite, int x, int y) {
        ((Sprite) sprite).defineReferencePixel(x, y);
    }

    public void setRefPixelPosition(Object sprite, int x, int y) {
        ((Sprite) sprite).setRefPixelPosition(x, y);
    }

    public void setPosition(Object sprite, int x, int y) {
        ((Sprite) sprite).setPosition(x, y);
    }

    public void defineCollisionRectangle(Object sprite, int x, int y, int width, int height) {
        ((Sprite) sprite).defineCollisionRectangle(x, y, width, height);
    }

    public int[] where(Object sprite) {
        Sprite s = (Sprite) sprite;
        return new int[] {s.getX(), s.getY(), s.getWidth(), s.getHeight(), s.getRefPixelX(), s.getRefPixelY()};
    }

    public boolean collides(Object a, Object b, boolean pixelLevel) {
        return ((Sprite) a).collidesWith((Sprite) b, pixelLevel);
    }

    public boolean collidesWithImage(Object sprite, int[] argb, int width, int height, int x, int y,
            boolean pixelLevel) {
        return ((Sprite) sprite).collidesWith(Image.createRGBImage(argb, width, height, true), x, y, pixelLevel);
    }

    public Object createTiled(int[] argb, int width, int height, int tileWidth, int tileHeight, int columns,
            int rows, int x, int y) {
        TiledLayer t = new TiledLayer(columns, rows, Image.createRGBImage(argb, width, height, true), tileWidth,
                tileHeight);
        t.setPosition(x, y);
        return t;
    }

    public void setCell(Object tiled, int column, int row, int tile) {
        ((TiledLayer) tiled).setCell(column, row, tile);
    }

    public boolean collidesWithTiled(Object sprite, Object tiled, boolean pixelLevel) {
        return ((Sprite) sprite).collidesWith((TiledLayer) tiled, pixelLevel);
    }
}
