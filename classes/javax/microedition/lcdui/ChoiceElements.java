package javax.microedition.lcdui;

import com.vostel.joe.JoeList;
import com.vostel.joe.JoeListBox;

/**
 * The elements and the selection of a List or a ChoiceGroup, with the
 * argument checks and selection rules both share, over the toolkit widget
 * that draws them (peer).
 *
 * The widget's rows are the elements: which are selected is the widget's
 * state alone (its checked rows), read and written through the peer. Here
 * are kept what the widget cannot give back: the strings, the images (a
 * mutable one as the snapshot the call saw) and the fonts set. Every
 * argument is checked before the peer hears of it.
 *
 * MIDP's rules that the widget does not keep are kept here: an EXCLUSIVE
 * or IMPLICIT choice checks its first element when it stops being empty,
 * and after its checked element is deleted, the element that took its
 * place (or the new last one); unselecting in a single choice changes
 * nothing. An IMPLICIT widget keeps its checked row on its cursor; the
 * application's selection in a single choice takes the cursor too.
 *
 * Invariants (guarded by this): the arrays hold exactly count elements in
 * use, in the order of the peer's rows; strings are never null; a single
 * choice has exactly one checked row while it has any.
 */
final class ChoiceElements {
    private final int type;
    /** The widget of the elements. */
    final JoeListBox peer;
    /** The List or ChoiceGroup shown by the peer: told when its size may have changed. */
    private final Object owner;
    private String[] strings = new String[4];
    private Image[] images = new Image[4];
    private Font[] fonts = new Font[4];
    private int count;
    private int fitPolicy = Choice.TEXT_WRAP_DEFAULT;

    /** A choice of the type, which the caller has already checked, drawn by peer for owner. */
    ChoiceElements(int type, JoeListBox peer, Object owner) {
        this.type = type;
        this.peer = peer;
        this.owner = owner;
    }

    /**
     * The elements of the constructors that take arrays: null strings or a
     * null element throw NullPointerException, images of another length
     * IllegalArgumentException.
     */
    void appendAll(String[] stringElements, Image[] imageElements) {
        if (stringElements == null) {
            throw new NullPointerException();
        }
        if (imageElements != null && imageElements.length != stringElements.length) {
            throw new IllegalArgumentException();
        }
        for (int i = 0; i < stringElements.length; i++) {
            if (stringElements[i] == null) {
                throw new NullPointerException();
            }
        }
        for (int i = 0; i < stringElements.length; i++) {
            insert(count, stringElements[i], imageElements == null ? null : imageElements[i]);
        }
    }

    int type() {
        return type;
    }

    synchronized int size() {
        return count;
    }

    synchronized String getString(int elementNum) {
        check(elementNum);
        return strings[elementNum];
    }

    synchronized Image getImage(int elementNum) {
        check(elementNum);
        return images[elementNum];
    }

    void insert(int elementNum, String stringPart, Image imagePart) {
        synchronized (this) {
            if (elementNum < 0 || elementNum > count) {
                throw new IndexOutOfBoundsException();
            }
            if (stringPart == null) {
                throw new NullPointerException();
            }
            Image image = snapshot(imagePart);
            if (count == strings.length) {
                grow();
            }
            peer.insert(elementNum);
            try {
                peer.setItemText(elementNum, stringPart);
                if (image != null) {
                    peer.setItemImage(elementNum, image);
                }
            } catch (OutOfMemoryError e) {
                peer.delete(elementNum);
                throw e;
            }
            int tail = count - elementNum;
            System.arraycopy(strings, elementNum, strings, elementNum + 1, tail);
            System.arraycopy(images, elementNum, images, elementNum + 1, tail);
            System.arraycopy(fonts, elementNum, fonts, elementNum + 1, tail);
            strings[elementNum] = stringPart;
            images[elementNum] = image;
            fonts[elementNum] = null;
            count++;
            if (type != Choice.MULTIPLE && count == 1) {
                peer.setChecked(0, true);
            }
        }
        changed();
    }

    void delete(int elementNum) {
        synchronized (this) {
            check(elementNum);
            boolean wasSelected = type != Choice.MULTIPLE && peer.isChecked(elementNum);
            peer.delete(elementNum);
            int tail = count - elementNum - 1;
            System.arraycopy(strings, elementNum + 1, strings, elementNum, tail);
            System.arraycopy(images, elementNum + 1, images, elementNum, tail);
            System.arraycopy(fonts, elementNum + 1, fonts, elementNum, tail);
            count--;
            strings[count] = null;
            images[count] = null;
            fonts[count] = null;
            // The deleted selection passes to the element that took its
            // place, or to the new last one.
            if (wasSelected && count > 0) {
                peer.setChecked(elementNum < count ? elementNum : count - 1, true);
            }
        }
        changed();
    }

    /** The peer's rows go first, so that no row outlives the image it draws. */
    void deleteAll() {
        synchronized (this) {
            for (int i = count - 1; i >= 0; i--) {
                peer.delete(i);
            }
            strings = new String[4];
            images = new Image[4];
            fonts = new Font[4];
            count = 0;
        }
        changed();
    }

    void set(int elementNum, String stringPart, Image imagePart) {
        synchronized (this) {
            check(elementNum);
            if (stringPart == null) {
                throw new NullPointerException();
            }
            Image image = snapshot(imagePart);
            peer.setItemText(elementNum, stringPart);
            peer.setItemImage(elementNum, image);
            strings[elementNum] = stringPart;
            images[elementNum] = image;
        }
        changed();
    }

    synchronized boolean isSelected(int elementNum) {
        check(elementNum);
        return peer.isChecked(elementNum);
    }

    /** The checked element (an IMPLICIT choice's cursor row); -1 for none and for MULTIPLE. */
    synchronized int getSelectedIndex() {
        return type == Choice.MULTIPLE ? -1 : peer.getFirstChecked();
    }

    synchronized int getSelectedFlags(boolean[] selectedArray_return) {
        if (selectedArray_return == null) {
            throw new NullPointerException();
        }
        if (selectedArray_return.length < count) {
            throw new IllegalArgumentException();
        }
        int n = 0;
        for (int i = 0; i < selectedArray_return.length; i++) {
            boolean on = i < count && peer.isChecked(i);
            selectedArray_return[i] = on;
            if (on) {
                n++;
            }
        }
        return n;
    }

    synchronized void setSelectedIndex(int elementNum, boolean select) {
        check(elementNum);
        if (type == Choice.MULTIPLE) {
            peer.setChecked(elementNum, select);
        } else if (select) {
            selectSingle(elementNum);
        }
    }

    /** A single choice's selection: the cursor goes with it, so the user starts from the selected element. */
    private void selectSingle(int elementNum) {
        peer.setChecked(elementNum, true);
        peer.setSelected(elementNum);
    }

    synchronized void setSelectedFlags(boolean[] selectedArray) {
        if (selectedArray == null) {
            throw new NullPointerException();
        }
        if (selectedArray.length < count) {
            throw new IllegalArgumentException();
        }
        if (type == Choice.MULTIPLE) {
            for (int i = 0; i < count; i++) {
                peer.setChecked(i, selectedArray[i]);
            }
            return;
        }
        if (count == 0) {
            return;
        }
        int selected = 0;
        for (int i = count - 1; i >= 0; i--) {
            if (selectedArray[i]) {
                selected = i;
            }
        }
        selectSingle(selected);
    }

    void setFitPolicy(int policy) {
        synchronized (this) {
            if (policy < Choice.TEXT_WRAP_DEFAULT || policy > Choice.TEXT_WRAP_OFF) {
                throw new IllegalArgumentException();
            }
            peer.setFitPolicy(policy == Choice.TEXT_WRAP_ON ? JoeList.FIT_WRAP
                    : policy == Choice.TEXT_WRAP_OFF ? JoeList.FIT_ONE_LINE : JoeList.FIT_DEFAULT);
            fitPolicy = policy;
        }
        changed();
    }

    synchronized int getFitPolicy() {
        return fitPolicy;
    }

    /** The element's font; null sets the default font back. */
    void setFont(int elementNum, Font font) {
        synchronized (this) {
            check(elementNum);
            peer.setItemFont(elementNum, font != null ? font : Font.getDefaultFont());
            fonts[elementNum] = font;
        }
        changed();
    }

    synchronized Font getFont(int elementNum) {
        check(elementNum);
        Font f = fonts[elementNum];
        return f != null ? f : Font.getDefaultFont();
    }

    /** What the peer shows changed: a ChoiceGroup's Form lays out again, a List repaints. */
    private void changed() {
        if (owner instanceof Item) {
            ((Item) owner).invalidate();
        } else {
            ((Screen) owner).repaintScreen();
        }
    }

    private void check(int elementNum) {
        if (elementNum < 0 || elementNum >= count) {
            throw new IndexOutOfBoundsException();
        }
    }

    private void grow() {
        int n = count * 2;
        String[] s = new String[n];
        Image[] im = new Image[n];
        Font[] f = new Font[n];
        System.arraycopy(strings, 0, s, 0, count);
        System.arraycopy(images, 0, im, 0, count);
        System.arraycopy(fonts, 0, f, 0, count);
        strings = s;
        images = im;
        fonts = f;
    }

    /** A mutable image is kept as the snapshot the call saw. */
    static Image snapshot(Image image) {
        return image != null && image.isMutable() ? Image.createImage(image) : image;
    }
}
