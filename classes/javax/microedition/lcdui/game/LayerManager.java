package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;

/**
 * An ordered list of layers (index 0 nearest the viewer) painted through a
 * view window: the part of the layers' coordinate space that paint shows.
 */
public class LayerManager {
    private Layer[] layers = new Layer[4];
    private int count;
    private int viewX;
    private int viewY;
    private int viewWidth = Integer.MAX_VALUE;
    private int viewHeight = Integer.MAX_VALUE;

    public LayerManager() {
    }

    public void append(Layer l) {
        if (l == null) {
            throw new NullPointerException();
        }
        removeAt(indexOf(l));
        insertAt(l, count);
    }

    public void insert(Layer l, int index) {
        if (l == null) {
            throw new NullPointerException();
        }
        int at = indexOf(l);
        int limit = at >= 0 ? count - 1 : count;
        if (index < 0 || index > limit) {
            throw new IndexOutOfBoundsException();
        }
        insertAt(l, index);
    }

    /** Puts l, present or not, at index of the list without it. */
    private void insertAt(Layer l, int index) {
        removeAt(indexOf(l));
        if (count == layers.length) {
            Layer[] larger = new Layer[count * 2];
            System.arraycopy(layers, 0, larger, 0, count);
            layers = larger;
        }
        System.arraycopy(layers, index, layers, index + 1, count - index);
        layers[index] = l;
        count++;
    }

    private int indexOf(Layer l) {
        for (int i = 0; i < count; i++) {
            if (layers[i] == l) {
                return i;
            }
        }
        return -1;
    }

    private void removeAt(int index) {
        if (index < 0) {
            return;
        }
        System.arraycopy(layers, index + 1, layers, index, count - index - 1);
        layers[--count] = null;
    }

    public Layer getLayerAt(int index) {
        if (index < 0 || index >= count) {
            throw new IndexOutOfBoundsException();
        }
        return layers[index];
    }

    public int getSize() {
        return count;
    }

    public void remove(Layer l) {
        if (l == null) {
            throw new NullPointerException();
        }
        removeAt(indexOf(l));
    }

    /**
     * Paints the layers, last first, with the view window's top-left at
     * (x, y) of g and clipped to the window.
     */
    public void paint(Graphics g, int x, int y) {
        if (g == null) {
            throw new NullPointerException();
        }
        int clipX = g.getClipX();
        int clipY = g.getClipY();
        int clipWidth = g.getClipWidth();
        int clipHeight = g.getClipHeight();
        int dx = x - viewX;
        int dy = y - viewY;
        g.clipRect(x, y, viewWidth, viewHeight);
        g.translate(dx, dy);
        for (int i = count - 1; i >= 0; i--) {
            if (layers[i].isVisible()) {
                layers[i].paint(g);
            }
        }
        g.translate(-dx, -dy);
        g.setClip(clipX, clipY, clipWidth, clipHeight);
    }

    public void setViewWindow(int x, int y, int width, int height) {
        if (width < 0 || height < 0) {
            throw new IllegalArgumentException();
        }
        viewX = x;
        viewY = y;
        viewWidth = width;
        viewHeight = height;
    }
}
