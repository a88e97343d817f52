package jp.co.orvex.cldc.io.j2me.http;

import com.vostel.io.NativeBuffer;
import java.io.IOException;
import java.io.InterruptedIOException;
import java.util.Hashtable;
import javax.microedition.pki.CertificateException;

/**
 * One HTTP transfer of the platform: the natives start each step and the
 * step ends with its HTTP event, which the HTTP event thread hands over by
 * the connection's param (from 1; 0 belongs to the test agent). One step
 * is in flight at a time; only close overtakes one, which then ends with
 * an error event. Error values: 1 a time-out (InterruptedIOException),
 * 101 to 114 a refused certificate (CertificateException with the reason
 * value - 100), others IOException. Data goes through two 4 KiB transfer
 * buffers that the natives pin until the step's event.
 */
public class HttpNativeConnection {
    static final int METHOD_GET = 1;
    static final int METHOD_HEAD = 2;
    static final int METHOD_POST = 3;

    private static final int EVENT_ERROR = 0;
    private static final int EVENT_OPEN = 1;
    private static final int EVENT_WRITE_HEADER = 3;
    private static final int EVENT_WRITE = 4;
    private static final int EVENT_FLUSH = 5;
    private static final int EVENT_FINISH_REQUEST = 6;
    private static final int EVENT_READ = 7;
    private static final int EVENT_CLOSE = 8;

    private static final int ERROR_TIMEOUT = 1;
    private static final int ERROR_CERTIFICATE_FIRST = 101;
    private static final int ERROR_CERTIFICATE_LAST = 114;
    private static final int CERTIFICATE_ERRORS = 100;

    private static final int BUFFER = 4096;

    private static final Hashtable live = new Hashtable();
    private static int nextParam = 1;
    private static HttpEventThread events;
    private static boolean started;

    static {
        nativeInitialize();
    }

    /** The header block the natives made, until they release it. */
    private int nativeHeaderList_;

    private final int param;
    private int cell;
    private final byte[] inBuffer = NativeBuffer.allocate(BUFFER);
    private final byte[] outBuffer = NativeBuffer.allocate(BUFFER);
    private int expected = -1;
    private boolean done;
    private int doneEvent;
    private int doneValue;
    private boolean closeDone;

    HttpNativeConnection() {
        synchronized (live) {
            param = nextParam++;
        }
    }

    static void deliver(int param, int event, int value) {
        Integer key = new Integer(param);
        HttpNativeConnection c = (HttpNativeConnection) live.get(key);
        if (c == null) {
            return;
        }
        if (event == EVENT_CLOSE) {
            // The platform let the transfer go: nothing more comes for it.
            live.remove(key);
        }
        c.post(event, value);
    }

    /**
     * Whether the event thread ends: when no connection is live; the next
     * open then starts another.
     */
    static boolean threadDone(HttpEventThread thread) {
        synchronized (live) {
            if (!live.isEmpty() || events != thread) {
                return false;
            }
            events = null;
            started = false;
            return true;
        }
    }

    private synchronized void post(int event, int value) {
        if (event == EVENT_CLOSE) {
            closeDone = true;
            notifyAll();
            return;
        }
        if (expected < 0 || done || (event != EVENT_ERROR && event != expected)) {
            return;
        }
        done = true;
        doneEvent = event;
        doneValue = value;
        notifyAll();
    }

    private synchronized void expect(int event) {
        expected = event;
        done = false;
    }

    // Ends a step: its start's refusal, else the value of its event.
    private synchronized int await(int started) throws IOException {
        if (started != 0) {
            expected = -1;
            throw new IOException("HTTP connection failed");
        }
        while (!done) {
            try {
                wait();
            } catch (InterruptedException e) {
                // the event still comes
            }
        }
        expected = -1;
        if (doneEvent == EVENT_ERROR) {
            throw errorOf(doneValue);
        }
        return doneValue;
    }

    private static IOException errorOf(int value) {
        if (value == ERROR_TIMEOUT) {
            return new InterruptedIOException("HTTP timed out");
        }
        if (value >= ERROR_CERTIFICATE_FIRST && value <= ERROR_CERTIFICATE_LAST) {
            return new CertificateException(null, (byte) (value - CERTIFICATE_ERRORS));
        }
        return new IOException("HTTP error " + value);
    }

    /** The cell of the open transfer (0 before the open and after the close). */
    int cell() {
        return cell;
    }

    // Opens the transfer. The connection is live from before the open (its
    // events may come at once) and the event thread runs from its success.
    void open(byte[] url, int method) throws IOException {
        Integer key = new Integer(param);
        synchronized (live) {
            live.put(key, this);
            if (events == null) {
                events = new HttpEventThread();
            }
        }
        expect(EVENT_OPEN);
        int c = nativeOpen(url, method, param, false);
        if (c == -1) {
            expected = -1;
            live.remove(key);
            throw new IOException("no HTTP connection available");
        }
        cell = c;
        synchronized (live) {
            if (!started) {
                started = true;
                events.start();
            }
        }
        await(0);
    }

    void writeHeaders(byte[][] names, byte[][] values) throws IOException {
        expect(EVENT_WRITE_HEADER);
        try {
            await(nativeWriteHeaders(cell, names, values));
        } finally {
            nativeReleaseHeaders(names, values);
        }
    }

    void write(byte[] b, int off, int len) throws IOException {
        while (len > 0) {
            int n = len < BUFFER ? len : BUFFER;
            System.arraycopy(b, off, outBuffer, 0, n);
            expect(EVENT_WRITE);
            int started = nativeWrite(cell, outBuffer, 0, n);
            int written;
            try {
                written = await(started);
            } finally {
                if (started == 0) {
                    nativeUnpinBuffer(outBuffer);
                }
            }
            if (written <= 0 || written > n) {
                throw new IOException("HTTP write failed");
            }
            off += written;
            len -= written;
        }
    }

    void flush() throws IOException {
        expect(EVENT_FLUSH);
        await(nativeFlush(cell));
    }

    void finishRequest() throws IOException {
        expect(EVENT_FINISH_REQUEST);
        await(nativeFinishRequest(cell));
    }

    /** Reads up to len bytes: their count, 0 at the end. */
    int read(byte[] b, int off, int len) throws IOException {
        int n = len < BUFFER ? len : BUFFER;
        expect(EVENT_READ);
        int started = nativeRead(cell, inBuffer, 0, n);
        int got;
        try {
            got = await(started);
        } finally {
            if (started == 0) {
                nativeUnpinBuffer(inBuffer);
            }
        }
        if (got < 0 || got > n) {
            throw new IOException("HTTP read failed");
        }
        System.arraycopy(inBuffer, 0, b, off, got);
        return got;
    }

    int available() {
        int n = nativeAvailable(cell);
        return n < 0 ? 0 : n;
    }

    /** Ends the transfer, waiting for the platform to let it go. */
    void close() {
        synchronized (this) {
            if (cell != 0) {
                closeDone = false;
                int c = cell;
                cell = 0;
                if (nativeClose(c) == 0) {
                    while (!closeDone) {
                        try {
                            wait();
                        } catch (InterruptedException e) {
                            // the event still comes
                        }
                    }
                }
            }
        }
        live.remove(new Integer(param));
    }

    static boolean isTrusted() {
        return nativeIsTrusted();
    }

    private static native void nativeInitialize();

    private native int nativeOpen(byte[] url, int method, int param, boolean unused);

    private native int nativeWriteHeaders(int cell, byte[][] names, byte[][] values);

    private native void nativeReleaseHeaders(byte[][] names, byte[][] values);

    private static native int nativeWrite(int cell, byte[] b, int off, int len);

    private static native int nativeFlush(int cell);

    private static native int nativeFinishRequest(int cell);

    private static native int nativeAvailable(int cell);

    private static native int nativeRead(int cell, byte[] b, int off, int len);

    private static native void nativeUnpinBuffer(byte[] b);

    private static native int nativeClose(int cell);

    private static native boolean nativeIsTrusted();

    private static native boolean nativeSecondQuery();
}
