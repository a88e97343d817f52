package jp.co.orvex.cldc.io.j2me.socket;

import com.vostel.io.NativeBuffer;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.InterruptedIOException;
import java.io.OutputStream;
import javax.microedition.io.ConnectionNotFoundException;
import javax.microedition.io.SocketConnection;
import jp.co.orvex.cldc.micro.event.ConnectionEventThread;

/**
 * What plain and secure socket connections share. The natives start an
 * operation and answer at once (0, or a failure); the result comes as a
 * connection event, which the caller waits for. One read and one write may
 * be in flight at once, each through a 4 KiB transfer buffer of its own
 * that stays pinned until its event. Results: a count, 0 at the end of the
 * stream, -20000 a time-out, -30000 another failure.
 *
 * Closing the output stream shuts the send side, the input stream the
 * receive side. Closing the connection closes the socket once its streams
 * are closed too, or at once when a read or write waits, which then ends
 * with IOException.
 */
public abstract class StreamSocket implements SocketConnection {
    protected static final int TIMEOUT = -20000;
    protected static final int FAILURE = -30000;
    private static final int BUFFER = 4096;
    private static final int ADDRESS_BYTES = 64;

    /** The connection's record in the connection layer. */
    protected final int record;
    private final boolean isSecure;
    private final int handle;
    private final ConnectionEventThread.Waiter waiter = new ConnectionEventThread.Waiter();
    private final Object readLock = new Object();
    private final Object writeLock = new Object();
    private final byte[] inBuffer;
    private final byte[] outBuffer;
    private boolean closed;
    private boolean connectionClosed;
    private int openStreams;
    private int inFlight;
    private boolean inputOpened;
    private boolean outputOpened;

    /** A connection of the record; the record 0 makes a provider's instance, not connected. */
    protected StreamSocket(int record, int handle, boolean isSecure) {
        this.record = record;
        this.handle = handle;
        this.isSecure = isSecure;
        if (record == 0) {
            inBuffer = null;
            outBuffer = null;
            closed = true;
            return;
        }
        inBuffer = NativeBuffer.allocate(BUFFER);
        outBuffer = NativeBuffer.allocate(BUFFER);
        ConnectionEventThread.get().register(isSecure, handle, waiter);
    }

    // The operations of the kind of socket: each starts its request.
    protected abstract int startConnect();

    protected abstract int startReceive(byte[] buffer, int length);

    protected abstract int startSend(byte[] buffer, int length);

    protected abstract int startShutdown(int mode);

    protected abstract int startClose();

    protected abstract void pin(byte[] buffer);

    protected abstract void unpin(byte[] buffer);

    /** Whether the connection layer closed the record (a suspend). */
    protected abstract boolean closedByFramework();

    protected abstract int setOption(int option, int value);

    protected abstract int getOption(int option);

    protected abstract int localAddress(byte[] buffer);

    protected abstract int address(byte[] buffer);

    protected abstract int localPort();

    protected abstract int remotePort();

    /** The bytes that can be read without waiting, or a failure. */
    protected abstract int availableBytes();

    /**
     * Connects; a failure releases the connection and throws what
     * connectFailure makes of it.
     */
    protected void connect() throws IOException {
        int value = run(ConnectionEventThread.CONNECT, startConnect());
        if (value != 0) {
            IOException e = connectFailure(value);
            release();
            throw e;
        }
    }

    /**
     * The exception of a connect failure, made while the record is still
     * open.
     */
    protected IOException connectFailure(int value) {
        if (value == TIMEOUT) {
            return new InterruptedIOException("connect timed out");
        }
        if (value == FAILURE) {
            return new ConnectionNotFoundException("connection refused");
        }
        return new IOException("connect failed " + value);
    }

    // Waits for the event of a started request (a start that failed gives
    // its own result).
    private int run(int kind, int started) {
        if (started != 0) {
            return started;
        }
        return waiter.await(kind);
    }

    // The socket is still there (the streams' operations).
    private void ensureOpen() throws IOException {
        if (closed) {
            throw new IOException("connection closed");
        }
    }

    // The connection itself is not closed (its own operations).
    private void ensureConnection() throws IOException {
        if (closed || connectionClosed) {
            throw new IOException("connection closed");
        }
    }

    // Waits for a started transfer, counted as in flight meanwhile.
    private int transfer(int kind, int started) {
        synchronized (this) {
            inFlight++;
        }
        try {
            return run(kind, started);
        } finally {
            synchronized (this) {
                inFlight--;
            }
        }
    }

    private static IOException failure(int value) {
        if (value == TIMEOUT) {
            return new InterruptedIOException("timed out");
        }
        return new IOException("socket error " + value);
    }

    /** Reads into b as InputStream.read does. */
    public int receive(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off + len > b.length) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (readLock) {
            ensureOpen();
            if (len == 0) {
                return 0;
            }
            int n = len < BUFFER ? len : BUFFER;
            waiter.expect(ConnectionEventThread.RECEIVE);
            pin(inBuffer);
            int value;
            try {
                value = transfer(ConnectionEventThread.RECEIVE, startReceive(inBuffer, n));
            } finally {
                unpin(inBuffer);
            }
            ensureOpen();
            if (value > 0) {
                System.arraycopy(inBuffer, 0, b, off, value);
                return value;
            }
            if (value == 0) {
                if (closedByFramework()) {
                    throw new IOException("connection closed");
                }
                return -1;
            }
            throw failure(value);
        }
    }

    /** Writes all of b's range. */
    public void send(byte[] b, int off, int len) throws IOException {
        if (b == null) {
            throw new NullPointerException();
        }
        if (off < 0 || len < 0 || off + len > b.length) {
            throw new IndexOutOfBoundsException();
        }
        synchronized (writeLock) {
            while (len > 0) {
                ensureOpen();
                int n = len < BUFFER ? len : BUFFER;
                System.arraycopy(b, off, outBuffer, 0, n);
                waiter.expect(ConnectionEventThread.SEND);
                pin(outBuffer);
                int value;
                try {
                    value = transfer(ConnectionEventThread.SEND, startSend(outBuffer, n));
                } finally {
                    unpin(outBuffer);
                }
                ensureOpen();
                if (value <= 0) {
                    throw failure(value);
                }
                off += value;
                len -= value;
            }
        }
    }

    public int availableCount() throws IOException {
        ensureOpen();
        int n = availableBytes();
        return n < 0 ? 0 : n;
    }

    /**
     * A stream's close: shuts the receive (1) or send (2) side, and closes
     * the socket when the connection and the other stream are closed.
     */
    public void shutdown(int mode) throws IOException {
        boolean open;
        synchronized (this) {
            open = !closed;
            if (open) {
                waiter.expect(ConnectionEventThread.SHUTDOWN);
            }
        }
        if (open) {
            run(ConnectionEventThread.SHUTDOWN, startShutdown(mode));
        }
        boolean last;
        synchronized (this) {
            openStreams--;
            last = connectionClosed && openStreams == 0 && !closed;
        }
        if (last) {
            release();
        }
    }

    public synchronized InputStream openInputStream() throws IOException {
        ensureConnection();
        if (inputOpened) {
            throw new IOException("input stream already opened");
        }
        inputOpened = true;
        openStreams++;
        return newInputStream();
    }

    public synchronized OutputStream openOutputStream() throws IOException {
        ensureConnection();
        if (outputOpened) {
            throw new IOException("output stream already opened");
        }
        outputOpened = true;
        openStreams++;
        return newOutputStream();
    }

    /** The input stream of the kind of socket over read and available. */
    protected InputStream newInputStream() {
        return new SocketInputStream(this);
    }

    protected OutputStream newOutputStream() {
        return new SocketOutputStream(this);
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    public void close() throws IOException {
        synchronized (this) {
            if (closed || connectionClosed) {
                return;
            }
            connectionClosed = true;
            if (openStreams > 0 && inFlight == 0) {
                return;
            }
        }
        release();
    }

    // Closes the socket, waiting for the close to finish, and forgets the
    // record (the native frees it).
    private void release() {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        waiter.expect(ConnectionEventThread.CLOSE);
        if (startClose() == 0) {
            waiter.await(ConnectionEventThread.CLOSE);
        }
        ConnectionEventThread.get().unregister(isSecure, handle);
    }

    public void setSocketOption(byte option, int value) throws IllegalArgumentException, IOException {
        checkOption(option);
        if (value < 0) {
            throw new IllegalArgumentException("negative option value");
        }
        ensureConnection();
        if (setOption(option, value) < 0) {
            throw new IOException("the option cannot be set");
        }
    }

    public int getSocketOption(byte option) throws IllegalArgumentException, IOException {
        checkOption(option);
        ensureConnection();
        int value = getOption(option);
        if (value < 0) {
            throw new IOException("the option cannot be read");
        }
        return value;
    }

    private static void checkOption(byte option) {
        if (option < DELAY || option > SNDBUF) {
            throw new IllegalArgumentException("unknown option " + option);
        }
    }

    public String getLocalAddress() throws IOException {
        ensureConnection();
        byte[] b = new byte[ADDRESS_BYTES];
        return text(b, localAddress(b));
    }

    public String getAddress() throws IOException {
        ensureConnection();
        byte[] b = new byte[ADDRESS_BYTES];
        return text(b, address(b));
    }

    private static String text(byte[] b, int n) throws IOException {
        if (n < 0) {
            throw new IOException("no address");
        }
        return new String(b, 0, n);
    }

    public int getLocalPort() throws IOException {
        ensureConnection();
        int port = localPort();
        if (port < 0) {
            throw new IOException("no local port");
        }
        return port;
    }

    public int getPort() throws IOException {
        ensureConnection();
        int port = remotePort();
        if (port < 0) {
            throw new IOException("no port");
        }
        return port;
    }
}
