package com.vostel.util;

import java.io.IOException;

/**
 * A ring of ints through which event threads hand events of five ints to
 * Java code: write appends one event, read takes the oldest int. A write
 * that would overrun the ints not yet read throws
 * ArrayIndexOutOfBoundsException and stores nothing.
 */
public class IntRingBuffer {
    private int[] buffer;
    private int readIndex;
    private int writeIndex;
    private int dataCount;
    /** The ring size the indexes wrap at. */
    private int currentFill;

    static {
        nInitialize();
    }

    /** A ring of size ints. */
    public IntRingBuffer(int size) {
        buffer = new int[size];
        currentFill = size;
    }

    private static native void nInitialize();

    private static native void nWrite(IntRingBuffer ring, int a, int b, int c, int d, int e);

    /** Appends the event of five ints. */
    public void write(int a, int b, int c, int d, int e) {
        nWrite(this, a, b, c, d, e);
    }

    /** Takes the oldest int; IOException when the ring is empty. */
    public native int read() throws IOException;
}
