package javax.microedition.lcdui.game;

import javax.microedition.lcdui.Graphics;
import javax.microedition.lcdui.Image;

/**
 * An animated layer: frames of equal size cut from one image, shown through
 * a frame sequence, drawn with one of eight transforms about a reference
 * pixel, and tested for collisions within its collision rectangle.
 *
 * The natives keep the transformed geometry in the {@code t_*},
 * {@code m_RefPixel*} and layer-size fields consistent with the defined
 * values and drive the native sprite record ({@code _nId}).
 */
public class Sprite extends Layer {
    public static final int TRANS_NONE = 0;
    public static final int TRANS_ROT90 = 5;
    public static final int TRANS_ROT180 = 3;
    public static final int TRANS_ROT270 = 6;
    public static final int TRANS_MIRROR = 2;
    public static final int TRANS_MIRROR_ROT90 = 7;
    public static final int TRANS_MIRROR_ROT180 = 1;
    public static final int TRANS_MIRROR_ROT270 = 4;

    int _nId = -1;
    Image m_Image;  // kept alive while the record draws its frames
    int m_FrameW;
    int m_FrameH;
    int m_FrameCols;
    int m_RawFrameCount;
    int[] m_Sequence;
    int m_SequenceCount;
    int m_SequenceIndex;
    int m_Transform;
    int dRefX;
    int dRefY;
    int m_RefPixelX;
    int m_RefPixelY;
    int collisionRectX;
    int collisionRectY;
    int collisionRectW;
    int collisionRectH;
    int t_collisionRectX;
    int t_collisionRectY;
    int t_collisionRectW;
    int t_collisionRectH;

    static {
        nInitClass();
    }

    public Sprite(Image image) {
        this(image, checkedWidth(image), image.getHeight());
    }

    public Sprite(Image image, int frameWidth, int frameHeight) {
        super(frameWidth, frameHeight);
        checkFrames(image, frameWidth, frameHeight);
        _nId = nCreate(this, image, frameWidth, frameHeight);
        if (_nId == -1) {
            throw new OutOfMemoryError();
        }
        useImage(image, frameWidth, frameHeight);
        m_SequenceCount = m_RawFrameCount;
        defineCollisionRectangle(0, 0, frameWidth, frameHeight);
        showFrame();
    }

    public Sprite(Sprite s) {
        this(s.m_Image, s.m_FrameW, s.m_FrameH);
        if (s.m_Sequence != null) {
            setFrameSequence(s.m_Sequence);
        }
        m_SequenceIndex = s.m_SequenceIndex;
        showFrame();
        defineReferencePixel(s.dRefX, s.dRefY);
        defineCollisionRectangle(s.collisionRectX, s.collisionRectY, s.collisionRectW, s.collisionRectH);
        setTransform(s.m_Transform);
        setPosition(s.m_LayerX, s.m_LayerY);
        setVisible(s.isVisible());
    }

    private static int checkedWidth(Image image) {
        if (image == null) {
            throw new NullPointerException();
        }
        return image.getWidth();
    }

    private static void checkFrames(Image image, int frameWidth, int frameHeight) {
        if (image == null) {
            throw new NullPointerException();
        }
        if (frameWidth < 1 || frameHeight < 1 || image.getWidth() % frameWidth != 0
                || image.getHeight() % frameHeight != 0) {
            throw new IllegalArgumentException();
        }
    }

    private void useImage(Image image, int frameWidth, int frameHeight) {
        m_Image = image;
        m_FrameW = frameWidth;
        m_FrameH = frameHeight;
        m_FrameCols = image.getWidth() / frameWidth;
        m_RawFrameCount = m_FrameCols * (image.getHeight() / frameHeight);
    }

    private void showFrame() {
        int frame = m_Sequence != null ? m_Sequence[m_SequenceIndex] : m_SequenceIndex;
        nSetFrameSource(_nId, frame, m_FrameCols, m_FrameW, m_FrameH);
    }

    public native void defineReferencePixel(int x, int y);

    public native void setRefPixelPosition(int x, int y);

    public native int getRefPixelX();

    public native int getRefPixelY();

    public native void setFrame(int sequenceIndex);

    public final int getFrame() {
        return m_SequenceIndex;
    }

    public int getRawFrameCount() {
        return m_RawFrameCount;
    }

    public int getFrameSequenceLength() {
        return m_SequenceCount;
    }

    public native void nextFrame();

    public native void prevFrame();

    public final native void paint(Graphics g);

    /** A sequence of raw frame indices; null restores the default one. */
    public void setFrameSequence(int[] sequence) {
        if (sequence == null) {
            m_Sequence = null;
            m_SequenceCount = m_RawFrameCount;
        } else {
            if (sequence.length < 1) {
                throw new IllegalArgumentException();
            }
            for (int i = 0; i < sequence.length; i++) {
                if (sequence[i] < 0 || sequence[i] >= m_RawFrameCount) {
                    throw new ArrayIndexOutOfBoundsException();
                }
            }
            int[] copy = new int[sequence.length];
            System.arraycopy(sequence, 0, copy, 0, sequence.length);
            m_Sequence = copy;
            m_SequenceCount = copy.length;
        }
        m_SequenceIndex = 0;
        showFrame();
    }

    /**
     * New frames: with fewer frames than before the sequence becomes the
     * default one at its start, else the sequence and its position stay (a
     * default sequence spans the new frames); a new frame size resets the
     * collision rectangle. The reference pixel keeps its place on the
     * screen.
     */
    public void setImage(Image img, int frameWidth, int frameHeight) {
        checkFrames(img, frameWidth, frameHeight);
        int refX = getRefPixelX();
        int refY = getRefPixelY();
        boolean sameSize = frameWidth == m_FrameW && frameHeight == m_FrameH;
        int oldCount = m_RawFrameCount;
        nSetImage(_nId, img, frameWidth, frameHeight);
        useImage(img, frameWidth, frameHeight);
        if (m_RawFrameCount < oldCount) {
            m_Sequence = null;
            m_SequenceIndex = 0;
        }
        if (m_Sequence == null) {
            m_SequenceCount = m_RawFrameCount;
        }
        if (!sameSize) {
            defineCollisionRectangle(0, 0, frameWidth, frameHeight);
        }
        showFrame();
        setRefPixelPosition(refX, refY);
    }

    public native void defineCollisionRectangle(int x, int y, int width, int height);

    public native void setTransform(int transform);

    public final native boolean collidesWith(Sprite s, boolean pixelLevel);

    public final native boolean collidesWith(TiledLayer t, boolean pixelLevel);

    public final native boolean collidesWith(Image image, int x, int y, boolean pixelLevel);

    private static native void nInitClass();

    private static native int nCreate(Sprite sprite, Image image, int frameWidth, int frameHeight);

    private static native void nSetImage(int id, Image image, int frameWidth, int frameHeight);

    private static native void nSetCollisionRectangle(int id, int x, int y, int width, int height);

    private static native void nSetFrameSource(int id, int frame, int frameColumns, int frameWidth,
            int frameHeight);

    private native void finalize();
}
