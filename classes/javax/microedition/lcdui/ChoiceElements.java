package javax.microedition.lcdui;

/**
 * The elements and the selection of a List or a ChoiceGroup, with the
 * argument checks and selection rules both share.
 *
 * Invariants: the arrays hold exactly count elements in use; strings are
 * never null. For every type but MULTIPLE exactly one element is selected
 * while there is any (selected is its index), none otherwise (-1); a
 * MULTIPLE choice keeps one flag per element and selected is unused.
 */
final class ChoiceElements {
    private final int type;
    private String[] strings = new String[4];
    private Image[] images = new Image[4];
    private Font[] fonts = new Font[4];
    private boolean[] flags = new boolean[4];
    private int count;
    private int selected = -1;
    private int fitPolicy = Choice.TEXT_WRAP_DEFAULT;

    /** A choice of the type, which the caller has already checked. */
    ChoiceElements(int type) {
        this.type = type;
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

    int size() {
        return count;
    }

    String getString(int elementNum) {
        check(elementNum);
        return strings[elementNum];
    }

    Image getImage(int elementNum) {
        check(elementNum);
        return images[elementNum];
    }

    void insert(int elementNum, String stringPart, Image imagePart) {
        if (elementNum < 0 || elementNum > count) {
            throw new IndexOutOfBoundsException();
        }
        if (stringPart == null) {
            throw new NullPointerException();
        }
        if (count == strings.length) {
            grow();
        }
        int tail = count - elementNum;
        System.arraycopy(strings, elementNum, strings, elementNum + 1, tail);
        System.arraycopy(images, elementNum, images, elementNum + 1, tail);
        System.arraycopy(fonts, elementNum, fonts, elementNum + 1, tail);
        System.arraycopy(flags, elementNum, flags, elementNum + 1, tail);
        strings[elementNum] = stringPart;
        images[elementNum] = snapshot(imagePart);
        fonts[elementNum] = null;
        flags[elementNum] = false;
        count++;
        if (type != Choice.MULTIPLE) {
            if (selected < 0) {
                selected = elementNum;
            } else if (selected >= elementNum) {
                selected++;
            }
        }
    }

    void delete(int elementNum) {
        check(elementNum);
        int tail = count - elementNum - 1;
        System.arraycopy(strings, elementNum + 1, strings, elementNum, tail);
        System.arraycopy(images, elementNum + 1, images, elementNum, tail);
        System.arraycopy(fonts, elementNum + 1, fonts, elementNum, tail);
        System.arraycopy(flags, elementNum + 1, flags, elementNum, tail);
        count--;
        strings[count] = null;
        images[count] = null;
        fonts[count] = null;
        flags[count] = false;
        if (type != Choice.MULTIPLE) {
            // The deleted selection passes to the element that took its
            // place, or to the new last one.
            if (count == 0) {
                selected = -1;
            } else if (selected > elementNum || selected == count) {
                selected--;
            }
        }
    }

    void deleteAll() {
        strings = new String[4];
        images = new Image[4];
        fonts = new Font[4];
        flags = new boolean[4];
        count = 0;
        selected = -1;
    }

    void set(int elementNum, String stringPart, Image imagePart) {
        check(elementNum);
        if (stringPart == null) {
            throw new NullPointerException();
        }
        strings[elementNum] = stringPart;
        images[elementNum] = snapshot(imagePart);
    }

    boolean isSelected(int elementNum) {
        check(elementNum);
        return type == Choice.MULTIPLE ? flags[elementNum] : selected == elementNum;
    }

    int getSelectedIndex() {
        return type == Choice.MULTIPLE ? -1 : selected;
    }

    int getSelectedFlags(boolean[] selectedArray_return) {
        if (selectedArray_return == null) {
            throw new NullPointerException();
        }
        if (selectedArray_return.length < count) {
            throw new IllegalArgumentException();
        }
        int n = 0;
        for (int i = 0; i < selectedArray_return.length; i++) {
            boolean on = i < count && (type == Choice.MULTIPLE ? flags[i] : selected == i);
            selectedArray_return[i] = on;
            if (on) {
                n++;
            }
        }
        return n;
    }

    void setSelectedIndex(int elementNum, boolean select) {
        check(elementNum);
        if (type == Choice.MULTIPLE) {
            flags[elementNum] = select;
        } else if (select) {
            selected = elementNum;
        }
    }

    void setSelectedFlags(boolean[] selectedArray) {
        if (selectedArray == null) {
            throw new NullPointerException();
        }
        if (selectedArray.length < count) {
            throw new IllegalArgumentException();
        }
        if (type == Choice.MULTIPLE) {
            System.arraycopy(selectedArray, 0, flags, 0, count);
            return;
        }
        if (count == 0) {
            return;
        }
        selected = 0;
        for (int i = 0; i < count; i++) {
            if (selectedArray[i]) {
                selected = i;
                break;
            }
        }
    }

    void setFitPolicy(int policy) {
        if (policy < Choice.TEXT_WRAP_DEFAULT || policy > Choice.TEXT_WRAP_OFF) {
            throw new IllegalArgumentException();
        }
        fitPolicy = policy;
    }

    int getFitPolicy() {
        return fitPolicy;
    }

    void setFont(int elementNum, Font font) {
        check(elementNum);
        fonts[elementNum] = font;
    }

    Font getFont(int elementNum) {
        check(elementNum);
        Font f = fonts[elementNum];
        return f != null ? f : Font.getDefaultFont();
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
        boolean[] b = new boolean[n];
        System.arraycopy(strings, 0, s, 0, count);
        System.arraycopy(images, 0, im, 0, count);
        System.arraycopy(fonts, 0, f, 0, count);
        System.arraycopy(flags, 0, b, 0, count);
        strings = s;
        images = im;
        fonts = f;
        flags = b;
    }

    /** A mutable image is kept as the snapshot the call saw. */
    static Image snapshot(Image image) {
        return image != null && image.isMutable() ? Image.createImage(image) : image;
    }
}
