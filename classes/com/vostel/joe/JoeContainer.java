package com.vostel.joe;

import java.util.Vector;

/**
 * The peer of a container: an ordered list of child peers, one of them
 * focused (or none, -1). It holds its children, so they live while they are
 * in it. A child is in one container at a time, and never in itself or in
 * one of its own children.
 *
 * <p>The native container keeps the focus on the same child as children
 * come and go, drops it when the focused child leaves, and clears a leaving
 * child's parent; the Java list mirrors the native one.
 */
public final class JoeContainer extends JoeComponent {
    private final Vector children = new Vector();

    /** A container (a Form's body) for the owner, a JoeMIDP value. */
    public JoeContainer(int owner) {
        super(create(checkStarted(owner)));
    }

    /**
     * Inserts the child at the index, 0 to count(): IllegalArgumentException
     * for a child of a container or an alert already or one that holds this
     * container, IllegalStateException when either is destroyed,
     * OutOfMemoryError when the children cannot grow.
     */
    public synchronized void insert(int index, JoeComponent child) {
        checkAlive();
        if (child == null) {
            throw new NullPointerException();
        }
        if (child.isDestroyed()) {
            throw new IllegalStateException("child destroyed");
        }
        if (child.parent != null || child.heldByAlert()) {
            throw new IllegalArgumentException("child of a container");
        }
        for (JoeComponent c = this; c != null; c = c.parent) {
            if (c == child) {
                throw new IllegalArgumentException("container in itself");
            }
        }
        if (index < 0 || index > children.size()) {
            throw new IndexOutOfBoundsException("index " + index);
        }
        if (nInsert(index, child) != 0) {
            throw new OutOfMemoryError();
        }
        children.insertElementAt(child, index);
        child.parent = this;
    }

    /** Removes the child at the index, 0 to count() - 1. */
    public synchronized void remove(int index) {
        checkAlive();
        checkIndex(index);
        nRemove(index);
        JoeComponent child = (JoeComponent) children.elementAt(index);
        children.removeElementAt(index);
        child.parent = null;
    }

    public synchronized int count() {
        checkAlive();
        return nCount();
    }

    /** The child at the index, 0 to count() - 1. */
    public synchronized JoeComponent childAt(int index) {
        checkAlive();
        checkIndex(index);
        return (JoeComponent) children.elementAt(index);
    }

    /** The child's index, -1 when it is not a child of this container. */
    public synchronized int indexOf(JoeComponent child) {
        return children.indexOf(child);
    }

    /** The focused child's index, -1 for none. */
    public synchronized int getFocus() {
        checkAlive();
        return nGetFocus();
    }

    /** Focuses the child at the index, or none for -1. */
    public synchronized void setFocus(int index) {
        checkAlive();
        if (index != -1) {
            checkIndex(index);
        }
        nSetFocus(index);
    }

    /** A child destroyed while in this container: the native one left already. */
    synchronized void forget(JoeComponent child) {
        children.removeElement(child);
        child.parent = null;
    }

    protected void destroyHandle(int handle) {
        // The native container lets go of its children as it is destroyed.
        synchronized (this) {
            for (int i = children.size() - 1; i >= 0; i--) {
                ((JoeComponent) children.elementAt(i)).parent = null;
            }
            children.removeAllElements();
        }
        destroy(handle);
    }

    private void checkIndex(int index) {
        if (index < 0 || index >= children.size()) {
            throw new IndexOutOfBoundsException("index " + index);
        }
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native int nInsert(int index, JoeComponent child);

    private native void nRemove(int index);

    private native int nCount();

    private native int nGetFocus();

    private native void nSetFocus(int index);
}
