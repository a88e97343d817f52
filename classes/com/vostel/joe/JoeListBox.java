package com.vostel.joe;

/**
 * The peer of a selection list: an item list with a cursor row (-1 for
 * none) that the up and down keys move while the list is active, kept in
 * view and highlighted. Select on the cursor row checks it and posts
 * VALUE_CHANGED. The base of the choice widgets.
 */
public abstract class JoeListBox extends JoeList {
    protected JoeListBox(int handle) {
        super(handle);
    }

    /** Moves the cursor to the row, or to none for -1; the list repaints. */
    public final synchronized void setSelected(int index) {
        if (index == -1) {
            checkAlive();
        } else {
            checkRow(index);
        }
        nSetSelected(index);
    }

    /** The cursor row, -1 for none. */
    public final synchronized int getSelected() {
        checkAlive();
        return nGetSelected();
    }

    private native void nSetSelected(int index);

    private native int nGetSelected();
}
