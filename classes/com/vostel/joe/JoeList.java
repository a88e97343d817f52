package com.vostel.joe;

import java.util.Vector;

import javax.microedition.lcdui.Font;
import javax.microedition.lcdui.Image;

/**
 * The peer of an item list: rows by index, each with a text, an optional
 * image and a font, and which rows are checked (any number in a multiple
 * list, at most one otherwise). The base of the selection list and the
 * choice widgets.
 *
 * <p>The peer holds each row's image and font while the row has them, so
 * that a picture the toolkit draws is never freed under it: a new image is
 * set before the old one is let go.
 *
 * <p>The constants come from the toolkit; their natives, in the order of
 * the method table: fitDefault, fitWrap, fitOneLine (FIT_*, the rows' text
 * fit policies) and valueChanged (VALUE_CHANGED, the code of the event a
 * row's check change by the select key posts, with the row, its new and its
 * old state).
 */
public abstract class JoeList extends JoeComponent {
    public static final int FIT_DEFAULT = fitDefault();
    public static final int FIT_WRAP = fitWrap();
    public static final int FIT_ONE_LINE = fitOneLine();
    public static final int VALUE_CHANGED = valueChanged();

    /** Each row's Image, or null; kept in step with the rows. */
    private final Vector images = new Vector();
    /** Each row's Font, or null. */
    private final Vector fonts = new Vector();

    protected JoeList(int handle) {
        super(handle);
    }

    /** Inserts an empty row at the index, 0 to size(); OutOfMemoryError when it cannot be made. */
    public final synchronized void insert(int index) {
        checkAlive();
        if (index < 0 || index > images.size()) {
            throw new IndexOutOfBoundsException("index " + index);
        }
        // The lists grow first, so that they can follow the native rows.
        images.ensureCapacity(images.size() + 1);
        fonts.ensureCapacity(fonts.size() + 1);
        nInsert(index);
        images.insertElementAt(null, index);
        fonts.insertElementAt(null, index);
    }

    /** Deletes the row at the index. */
    public final synchronized void delete(int index) {
        checkRow(index);
        nDelete(index);
        images.removeElementAt(index);
        fonts.removeElementAt(index);
    }

    public final synchronized int size() {
        checkAlive();
        return nSize();
    }

    /** The row's text; OutOfMemoryError (the old text kept) when it cannot be made. */
    public final synchronized void setItemText(int index, String text) {
        checkRow(index);
        if (text == null) {
            throw new NullPointerException();
        }
        nSetItemText(index, text);
    }

    /** The row's font; the peer keeps it while it is set. */
    public final synchronized void setItemFont(int index, Font f) {
        checkRow(index);
        if (f == null) {
            throw new NullPointerException();
        }
        nSetItemFont(index, fontId(f));
        fonts.setElementAt(f, index);
    }

    /**
     * The row's image, or none for null: a mutable image is drawn from its
     * surface as it stands, an immutable one as it is.
     */
    public final synchronized void setItemImage(int index, Image image) {
        checkRow(index);
        if (image == null) {
            nSetItemImage(index, NO_HANDLE);
        } else if (image.isMutable()) {
            nSetItemOffScreen(index, nImageId(image));
        } else {
            nSetItemImage(index, nImageId(image));
        }
        images.setElementAt(image, index);
    }

    /** Checks or unchecks the row; a single choice unchecks its other row first. */
    public final synchronized void setChecked(int index, boolean checked) {
        checkRow(index);
        nSetChecked(index, checked ? ON : OFF);
    }

    public final synchronized boolean isChecked(int index) {
        checkRow(index);
        return nIsChecked(index) != 0;
    }

    /** The lowest checked row, -1 when none is. */
    public final synchronized int getFirstChecked() {
        checkAlive();
        return nFirstChecked();
    }

    /** FIT_DEFAULT, FIT_WRAP or FIT_ONE_LINE for every row: whether it changed. */
    public final synchronized boolean setFitPolicy(int policy) {
        checkAlive();
        if (policy != FIT_DEFAULT && policy != FIT_WRAP && policy != FIT_ONE_LINE) {
            throw new IllegalArgumentException("fit policy " + policy);
        }
        return nSetFitPolicy(policy) != 0;
    }

    public final synchronized int getFitPolicy() {
        checkAlive();
        return nGetFitPolicy();
    }

    /** The list's own text, or none for null; OutOfMemoryError when it cannot be made. */
    public final synchronized void setText(String text) {
        checkAlive();
        nSetText(text);
    }

    /** The first of the item-list module's two numbers. */
    public static int getFirstNumber() {
        checkStarted(0);
        return nFirstNumber();
    }

    /** The second of the item-list module's two numbers. */
    public static int getSecondNumber() {
        checkStarted(0);
        return nSecondNumber();
    }

    /** Throws for a destroyed peer or an index that is not a row's. */
    final void checkRow(int index) {
        checkAlive();
        if (index < 0 || index >= images.size()) {
            throw new IndexOutOfBoundsException("index " + index);
        }
    }

    private static native int fitDefault();

    private static native int fitWrap();

    private static native int fitOneLine();

    private static native int valueChanged();

    private static native int nImageId(Image image);

    private static native int nFirstNumber();

    private static native int nSecondNumber();

    private native void nInsert(int index);

    private native void nDelete(int index);

    private native int nSize();

    private native void nSetItemText(int index, String text);

    private native void nSetItemFont(int index, int font);

    private native void nSetItemImage(int index, int image);

    private native void nSetItemOffScreen(int index, int surface);

    private native void nSetChecked(int index, int state);

    private native int nIsChecked(int index);

    private native int nFirstChecked();

    private native int nSetFitPolicy(int policy);

    private native int nGetFitPolicy();

    private native void nSetText(String text);
}
