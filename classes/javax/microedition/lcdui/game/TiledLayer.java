package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * A grid of cells, each empty (0), a static tile of the tile image (1 to
 * the tile count) or an animated tile (-1, -2, ...) that stands for a
 * static tile chosen later. The cells and the animated tiles live in the
 * native record ({@code _nId}); the natives check every index against the
 * counts and the grid kept here.
 */
public class TiledLayer extends Layer {
    int _nId = -1;
    int m_FrameCount;
    int m_AnimTileCount;
    int m_GridColumns;
    int m_GridRows;
    private int tileWidth;
    private int tileHeight;
    // The tile image, kept alive while the record paints from its surface.
    private Image image;

    static {
        nInitClass();
    }

    public TiledLayer(int columns, int rows, Image image, int tileWidth, int tileHeight) {
        super(0, 0);
        if (image == null) {
            throw new NullPointerException();
        }
        if (columns < 1 || rows < 1) {
            throw new IllegalArgumentException();
        }
        checkTiles(image, tileWidth, tileHeight);
        if ((long) columns * tileWidth > Integer.MAX_VALUE || (long) rows * tileHeight > Integer.MAX_VALUE) {
            throw new IllegalArgumentException();
        }
        m_GridColumns = columns;
        m_GridRows = rows;
        _nId = nCreate(this, image, tileWidth, tileHeight, columns, rows);
        if (_nId == -1) {
            throw new OutOfMemoryError();
        }
        useTiles(image, tileWidth, tileHeight);
    }

    private static void checkTiles(Image image, int tileWidth, int tileHeight) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (tileWidth < 1 || tileHeight < 1 || image.getWidth() % tileWidth != 0
                || image.getHeight() % tileHeight != 0) {
            throw new IllegalArgumentException();
        }
    }

    private void useTiles(Image image, int tileWidth, int tileHeight) {
        this.image = image;
        this.tileWidth = tileWidth;
        this.tileHeight = tileHeight;
        m_FrameCount = (image.getWidth() / tileWidth) * (image.getHeight() / tileHeight);
        m_LayerWidth = m_GridColumns * tileWidth;
        m_LayerHeight = m_GridRows * tileHeight;
    }

    public native int createAnimatedTile(int staticTileIndex);

    public native void setAnimatedTile(int animatedTileIndex, int staticTileIndex);

    public native int getAnimatedTile(int animatedTileIndex);

    public native void setCell(int col, int row, int tileIndex);

    public native int getCell(int col, int row);

    public native void fillCells(int col, int row, int numCols, int numRows, int tileIndex);

    public final int getCellWidth() {
        return tileWidth;
    }

    public final int getCellHeight() {
        return tileHeight;
    }

    public final int getColumns() {
        return m_GridColumns;
    }

    public final int getRows() {
        return m_GridRows;
    }

    /**
     * New tiles: with at least as many tiles as before the cells and the
     * animated tiles stay, else every cell becomes empty and the animated
     * tiles go.
     */
    public void setStaticTileSet(Image image, int tileWidth, int tileHeight) {
        checkTiles(image, tileWidth, tileHeight);
        int oldCount = m_FrameCount;
        nSetImage(_nId, image, tileWidth, tileHeight);
        useTiles(image, tileWidth, tileHeight);
        if (m_FrameCount < oldCount) {
            m_AnimTileCount = 0;
            nFillCells(_nId, 0, 0, m_GridColumns, m_GridRows, 0);
        }
    }

    public final native void paint(Graphics g);

    private static native void nInitClass();

    private static native int nCreate(TiledLayer layer, Image image, int tileWidth, int tileHeight, int columns,
            int rows);

    private static native void nSetImage(int id, Image image, int tileWidth, int tileHeight);

    private static native void nFillCells(int id, int col, int row, int numCols, int numRows, int tile);

    private native void finalize();
}
