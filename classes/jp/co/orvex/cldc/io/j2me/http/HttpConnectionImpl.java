package jp.co.orvex.cldc.io.j2me.http;

import com.vostel.io.ConnectionProvider;
import java.io.ByteArrayOutputStream;
import java.io.DataInputStream;
import java.io.DataOutputStream;
import java.io.IOException;
import java.io.InputStream;
import java.io.OutputStream;
import java.util.Vector;
import javax.microedition.io.Connection;
import javax.microedition.io.Connector;
import javax.microedition.io.HttpConnection;
import jp.co.orvex.cldc.io.MIDPURLChecker;

/**
 * "http://host[:port][/path][?query][#ref]". In setup the request method
 * and properties may change; the request goes at the first response getter,
 * openInputStream or a flush of the output: the headers (UTF-8), the body
 * written so far (whole, with a Content-Length unless one was set; after a
 * flush the rest streams, chunked), then the end of the request. The
 * response's header block (at most 64 KiB) is read and parsed; the body
 * follows through the input stream. The platform's transfer is held from
 * the request until the connection and its streams are all closed.
 *
 * An untrusted suite's requests carry "UNTRUSTED/1.0" in User-Agent, after
 * the value the application set.
 */
public class HttpConnectionImpl implements HttpConnection, ConnectionProvider {
    private static final int SETUP = 0;
    private static final int REQUEST_SENT = 1;
    private static final int CONNECTED = 2;

    private static final int MAX_HEADER = 65536;
    private static final String UNTRUSTED = "UNTRUSTED/1.0";

    private String url;
    private String protocol;
    private String host;
    private int port;
    private String file;
    private String query;
    private String ref;
    private int mode;

    private String method = GET;
    private final Vector keys = new Vector();
    private final Vector values = new Vector();
    private final Object stepLock = new Object();

    private int state = SETUP;
    private boolean closed;
    private boolean released;
    private int openStreams;
    private boolean inputOpened;
    private boolean outputOpened;
    private ByteArrayOutputStream body;
    private HttpNativeConnection transfer;
    private HttpResponseParser response;
    private byte[] pending;
    private int pendingOff;
    private int pendingLen;
    private boolean bodyEnded;

    /** The provider's instance (no connection). */
    public HttpConnectionImpl() {
    }

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        HttpConnectionImpl c = newConnection();
        c.init(name, mode);
        return c;
    }

    /** A new connection of this kind. */
    protected HttpConnectionImpl newConnection() {
        return new HttpConnectionImpl();
    }

    /** The port of a URL without one. */
    protected int defaultPort() {
        return 80;
    }

    private void init(String name, int mode) {
        this.url = name;
        this.mode = mode;
        int colon = name.indexOf(':');
        protocol = name.substring(0, colon).toLowerCase();
        String[] parts = MIDPURLChecker.split(name.substring(colon + 1));
        host = parts[0];
        port = parts[1] == null ? defaultPort() : MIDPURLChecker.port(parts[1]);
        String rest = parts[2];
        int hash = rest.indexOf('#');
        if (hash >= 0) {
            ref = rest.substring(hash + 1);
            rest = rest.substring(0, hash);
        }
        int question = rest.indexOf('?');
        if (question >= 0) {
            query = rest.substring(question + 1);
            rest = rest.substring(0, question);
        }
        file = rest.length() == 0 ? null : rest;
    }

    /** The cell of the platform's transfer, 0 before the request. */
    protected int transferCell() {
        return transfer == null ? 0 : transfer.cell();
    }

    // --- URL parts ---

    public String getURL() {
        return url;
    }

    public String getProtocol() {
        return protocol;
    }

    public String getHost() {
        return host;
    }

    public String getFile() {
        return file;
    }

    public String getRef() {
        return ref;
    }

    public String getQuery() {
        return query;
    }

    public int getPort() {
        return port;
    }

    // --- request ---

    public String getRequestMethod() {
        return method;
    }

    public void setRequestMethod(String method) throws IOException {
        ensureSetup();
        if (!GET.equals(method) && !HEAD.equals(method) && !POST.equals(method)) {
            throw new IOException("unsupported method " + method);
        }
        this.method = method;
    }

    public String getRequestProperty(String key) {
        int i = indexOf(key);
        return i < 0 ? null : (String) values.elementAt(i);
    }

    public void setRequestProperty(String key, String value) throws IOException {
        ensureSetup();
        if (key == null || value == null) {
            throw new NullPointerException();
        }
        if (hasLineBreak(key) || hasLineBreak(value)) {
            throw new IllegalArgumentException("line break in a request property");
        }
        int i = indexOf(key);
        if (i < 0) {
            keys.addElement(key);
            values.addElement(value);
        } else {
            values.setElementAt(value, i);
        }
    }

    private static boolean hasLineBreak(String s) {
        return s.indexOf('\r') >= 0 || s.indexOf('\n') >= 0;
    }

    private int indexOf(String key) {
        if (key == null) {
            return -1;
        }
        for (int i = 0; i < keys.size(); i++) {
            if (key.equalsIgnoreCase((String) keys.elementAt(i))) {
                return i;
            }
        }
        return -1;
    }

    private void ensureOpen() throws IOException {
        if (closed) {
            throw new IOException("connection closed");
        }
    }

    private void ensureSetup() throws IOException {
        ensureOpen();
        if (state != SETUP) {
            throw new IOException("already connected");
        }
    }

    // Sends the method, the headers and the body buffered so far; streamed
    // leaves the length open (the rest of the body follows).
    private void sendRequest(boolean streamed) throws IOException {
        transfer = new HttpNativeConnection();
        int code = HEAD.equals(method) ? HttpNativeConnection.METHOD_HEAD
                : POST.equals(method) ? HttpNativeConnection.METHOD_POST : HttpNativeConnection.METHOD_GET;
        int hash = url.indexOf('#');
        transfer.open(utf8(hash < 0 ? url : url.substring(0, hash)), code);
        Vector k = new Vector();
        Vector v = new Vector();
        for (int i = 0; i < keys.size(); i++) {
            k.addElement(keys.elementAt(i));
            v.addElement(values.elementAt(i));
        }
        if (!HttpNativeConnection.isTrusted()) {
            int i = indexOf("User-Agent");
            if (i < 0) {
                k.addElement("User-Agent");
                v.addElement(UNTRUSTED);
            } else {
                v.setElementAt(values.elementAt(i) + " " + UNTRUSTED, i);
            }
        }
        int size = body == null ? 0 : body.size();
        if (!streamed && indexOf("Content-Length") < 0 && (size > 0 || POST.equals(method))) {
            k.addElement("Content-Length");
            v.addElement(Integer.toString(size));
        }
        byte[][] names = new byte[k.size()][];
        byte[][] texts = new byte[k.size()][];
        for (int i = 0; i < names.length; i++) {
            names[i] = utf8((String) k.elementAt(i));
            texts[i] = utf8((String) v.elementAt(i));
        }
        transfer.writeHeaders(names, texts);
        if (size > 0) {
            byte[] data = body.toByteArray();
            body.reset();
            transfer.write(data, 0, data.length);
        }
        state = REQUEST_SENT;
    }

    private static byte[] utf8(String s) throws IOException {
        return s.getBytes("UTF-8");
    }

    // Sends what is left of the request and reads the response's header
    // block.
    private void ensureResponse() throws IOException {
        synchronized (stepLock) {
            ensureOpen();
            if (state == CONNECTED) {
                return;
            }
            if (state == SETUP) {
                sendRequest(false);
            } else if (body != null && body.size() > 0) {
                byte[] data = body.toByteArray();
                body.reset();
                transfer.write(data, 0, data.length);
            }
            transfer.finishRequest();
            readHeader();
            state = CONNECTED;
        }
    }

    private void readHeader() throws IOException {
        byte[] block = new byte[1024];
        int length = 0;
        int end = -1;
        while (end < 0) {
            if (length == block.length) {
                if (length >= MAX_HEADER) {
                    throw new IOException("response header too long");
                }
                byte[] bigger = new byte[length * 2];
                System.arraycopy(block, 0, bigger, 0, length);
                block = bigger;
            }
            int n = transfer.read(block, length, block.length - length);
            if (n == 0) {
                throw new IOException("no response header");
            }
            int from = length < 3 ? 0 : length - 3;
            length += n;
            end = headerEnd(block, from, length);
            if (end < 0 && length > MAX_HEADER) {
                throw new IOException("response header too long");
            }
        }
        response = HttpResponseParser.parse(block, end);
        pendingLen = length - end;
        if (pendingLen > 0) {
            pending = block;
            pendingOff = end;
        }
        if (HEAD.equals(method)) {
            bodyEnded = true;
            pendingLen = 0;
        }
    }

    // The index after the empty line that ends the header block, or -1.
    private static int headerEnd(byte[] b, int from, int length) {
        for (int i = from; i < length; i++) {
            if (b[i] != '\n') {
                continue;
            }
            if (i + 1 < length && b[i + 1] == '\n') {
                return i + 2;
            }
            if (i + 2 < length && b[i + 1] == '\r' && b[i + 2] == '\n') {
                return i + 3;
            }
        }
        return -1;
    }

    // --- response ---

    public int getResponseCode() throws IOException {
        ensureResponse();
        return response.getCode();
    }

    public String getResponseMessage() throws IOException {
        ensureResponse();
        return response.getMessage();
    }

    public String getType() {
        return fieldOrNull("content-type");
    }

    public String getEncoding() {
        return fieldOrNull("content-encoding");
    }

    public long getLength() {
        String v = fieldOrNull("content-length");
        if (v == null) {
            return -1;
        }
        try {
            return Long.parseLong(v.trim());
        } catch (NumberFormatException e) {
            return -1;
        }
    }

    private String fieldOrNull(String key) {
        try {
            return getHeaderField(key);
        } catch (IOException e) {
            return null;
        }
    }

    public long getExpiration() throws IOException {
        return getHeaderFieldDate("expires", 0);
    }

    public long getDate() throws IOException {
        return getHeaderFieldDate("date", 0);
    }

    public long getLastModified() throws IOException {
        return getHeaderFieldDate("last-modified", 0);
    }

    public String getHeaderField(String name) throws IOException {
        ensureResponse();
        return response.get(name);
    }

    public int getHeaderFieldInt(String name, int def) throws IOException {
        String v = getHeaderField(name);
        if (v == null) {
            return def;
        }
        try {
            return Integer.parseInt(v.trim());
        } catch (NumberFormatException e) {
            return def;
        }
    }

    public long getHeaderFieldDate(String name, long def) throws IOException {
        long t = HttpResponseParser.parseDate(getHeaderField(name));
        return t < 0 ? def : t;
    }

    public String getHeaderField(int n) throws IOException {
        ensureResponse();
        return response.valueAt(n);
    }

    public String getHeaderFieldKey(int n) throws IOException {
        ensureResponse();
        return response.keyAt(n);
    }

    // --- streams ---

    public InputStream openInputStream() throws IOException {
        ensureOpen();
        if ((mode & Connector.READ) == 0) {
            throw new IOException("not opened for reading");
        }
        synchronized (this) {
            if (inputOpened) {
                throw new IOException("input stream already opened");
            }
            inputOpened = true;
            openStreams++;
        }
        try {
            ensureResponse();
        } catch (IOException e) {
            streamClosed();
            throw e;
        }
        return new Input();
    }

    public DataInputStream openDataInputStream() throws IOException {
        return new DataInputStream(openInputStream());
    }

    public OutputStream openOutputStream() throws IOException {
        ensureSetup();
        if ((mode & Connector.WRITE) == 0) {
            throw new IOException("not opened for writing");
        }
        synchronized (this) {
            if (outputOpened) {
                throw new IOException("output stream already opened");
            }
            outputOpened = true;
            openStreams++;
        }
        if (body == null) {
            body = new ByteArrayOutputStream();
        }
        return new Output();
    }

    public DataOutputStream openDataOutputStream() throws IOException {
        return new DataOutputStream(openOutputStream());
    }

    public void close() throws IOException {
        synchronized (this) {
            if (closed) {
                return;
            }
            closed = true;
        }
        releaseIfDone();
    }

    private void streamClosed() {
        synchronized (this) {
            openStreams--;
        }
        releaseIfDone();
    }

    private void releaseIfDone() {
        HttpNativeConnection t;
        synchronized (this) {
            if (!closed || openStreams > 0 || released) {
                return;
            }
            released = true;
            t = transfer;
        }
        if (t != null) {
            t.close();
        }
    }

    private int readBody(byte[] b, int off, int len) throws IOException {
        if (released) {
            throw new IOException("connection closed");
        }
        if (len == 0) {
            return 0;
        }
        if (pendingLen > 0) {
            int n = len < pendingLen ? len : pendingLen;
            System.arraycopy(pending, pendingOff, b, off, n);
            pendingOff += n;
            pendingLen -= n;
            return n;
        }
        if (bodyEnded) {
            return -1;
        }
        int n = transfer.read(b, off, len);
        if (n == 0) {
            bodyEnded = true;
            return -1;
        }
        return n;
    }

    private final class Input extends InputStream {
        private boolean done;

        public int read() throws IOException {
            byte[] one = new byte[1];
            int n = read(one, 0, 1);
            return n < 0 ? -1 : one[0] & 0xFF;
        }

        public int read(byte[] b, int off, int len) throws IOException {
            if (b == null) {
                throw new NullPointerException();
            }
            if (off < 0 || len < 0 || off + len > b.length) {
                throw new IndexOutOfBoundsException();
            }
            if (done) {
                throw new IOException("stream closed");
            }
            return readBody(b, off, len);
        }

        public int available() throws IOException {
            if (done) {
                throw new IOException("stream closed");
            }
            if (pendingLen > 0) {
                return pendingLen;
            }
            return bodyEnded || released ? 0 : transfer.available();
        }

        public void close() {
            if (!done) {
                done = true;
                streamClosed();
            }
        }
    }

    private final class Output extends OutputStream {
        private boolean done;

        public void write(int b) throws IOException {
            write(new byte[] {(byte) b}, 0, 1);
        }

        public void write(byte[] b, int off, int len) throws IOException {
            if (b == null) {
                throw new NullPointerException();
            }
            if (off < 0 || len < 0 || off + len > b.length) {
                throw new IndexOutOfBoundsException();
            }
            if (done) {
                throw new IOException("stream closed");
            }
            synchronized (stepLock) {
                ensureOpen();
                if (state == CONNECTED) {
                    throw new IOException("already connected");
                }
                if (state == REQUEST_SENT) {
                    transfer.write(b, off, len);
                } else {
                    body.write(b, off, len);
                }
            }
        }

        public void flush() throws IOException {
            if (done) {
                throw new IOException("stream closed");
            }
            synchronized (stepLock) {
                ensureOpen();
                if (state == SETUP) {
                    sendRequest(true);
                    transfer.flush();
                } else if (state == REQUEST_SENT) {
                    transfer.flush();
                }
            }
        }

        public void close() {
            if (!done) {
                done = true;
                streamClosed();
            }
        }
    }
}
