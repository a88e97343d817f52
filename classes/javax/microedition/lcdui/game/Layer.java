package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;

/**
 * A visual element of a game: a rectangle at a position that can be shown
 * or hidden. The natives of the sprite and tiled-layer classes read and
 * write these fields directly; bit 0 of {@code m_LayerFlags} is the
 * visibility.
 */
public abstract class Layer {
    static final int VISIBLE = 1;

    int m_LayerX;
    int m_LayerY;
    int m_LayerWidth;
    int m_LayerHeight;
    int m_LayerFlags = VISIBLE;

    Layer(int width, int height) {
        m_LayerWidth = width;
        m_LayerHeight = height;
    }

    public void setPosition(int x, int y) {
        m_LayerX = x;
        m_LayerY = y;
    }

    public void move(int dx, int dy) {
        m_LayerX += dx;
        m_LayerY += dy;
    }

    public final int getX() {
        return m_LayerX;
    }

    public final int getY() {
        return m_LayerY;
    }

    public final int getWidth() {
        return m_LayerWidth;
    }

    public final int getHeight() {
        return m_LayerHeight;
    }

    public void setVisible(boolean visible) {
        if (visible) {
            m_LayerFlags |= VISIBLE;
        } else {
            m_LayerFlags &= ~VISIBLE;
        }
    }

    public final boolean isVisible() {
        return (m_LayerFlags & VISIBLE) != 0;
    }

    public abstract void paint(Graphics g);
}
