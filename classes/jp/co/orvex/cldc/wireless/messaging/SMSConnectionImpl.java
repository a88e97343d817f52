package jp.co.orvex.cldc.wireless.messaging;

import com.vostel.io.ConnectionProvider;
import com.vostel.security.SecurityManager;
import java.io.IOException;
import java.io.InterruptedIOException;
import javax.microedition.io.Connection;
import javax.wireless.messaging.BinaryMessage;
import javax.wireless.messaging.Message;
import javax.wireless.messaging.MessageConnection;
import javax.wireless.messaging.MessageListener;
import javax.wireless.messaging.TextMessage;

/**
 * The "sms" scheme's connections. "sms://:port" is a server connection: it
 * receives the messages for the port and sends. "sms://+number[:port]" is a
 * client connection: it sends only. The URL is checked here before the
 * port sees it (IllegalArgumentException).
 *
 * A receive blocks until a message for the connection waits; a send blocks
 * until the port reports its end; sends on one connection go one at a time,
 * as the port's completion events carry only the connection. close() wakes
 * both with InterruptedIOException. A listener is called on the messaging
 * event thread once per arrival, and once when it is set while messages
 * wait.
 */
public class SMSConnectionImpl implements MessageConnection, ConnectionProvider {
    private static final String RECEIVE = "javax.wireless.messaging.sms.receive";
    private static final String SEND = "javax.wireless.messaging.sms.send";

    private static final int OK = 0;
    private static final int RESERVED = -1;
    private static final int NOTHING = -6;

    private static boolean initialized;

    private String url;
    private boolean server;
    private int id;
    private volatile boolean open;
    private volatile MessageListener listener;

    /** Arrivals counted by the event thread: receive waits for a change. */
    private final Object arrivalLock = new Object();
    private int arrivals;

    /** One send at a time; its end as the event thread reports it. */
    private final Object sendLock = new Object();
    private final Object sendDoneLock = new Object();
    private boolean sendDone;
    private boolean sendOk;

    public Connection open(String name, int mode, boolean timeouts) throws IOException {
        SmsUrl parsed = SmsUrl.parse(name);
        if (parsed == null) {
            throw new IllegalArgumentException("Invalid SMS URL: " + name);
        }
        if (parsed.isServer()) {
            SecurityManager.getInstance().checkPermission(RECEIVE, new String[] {name});
        }
        synchronized (SMSConnectionImpl.class) {
            if (!initialized) {
                nativeInitialize();
                initialized = true;
            }
        }
        url = name;
        server = parsed.isServer();
        id = nativeSmsOpen(name.getBytes());
        open = true;
        WmaEventThread.register(id, this);
        return this;
    }

    public Message newMessage(String type) {
        return newMessage(type, server ? null : url);
    }

    public Message newMessage(String type, String address) {
        if (TEXT_MESSAGE.equals(type)) {
            return new TextMessageImpl(address, null, null);
        }
        if (BINARY_MESSAGE.equals(type)) {
            return new BinaryMessageImpl(address, null, null);
        }
        throw new IllegalArgumentException("Unknown message type: " + type);
    }

    public void send(Message msg) throws IOException, InterruptedIOException {
        if (msg == null) {
            throw new NullPointerException();
        }
        if (!open) {
            throw new IOException("Connection closed");
        }
        if (!(msg instanceof MessageImpl)) {
            throw new IllegalArgumentException("Not an SMS message");
        }
        String address = msg.getAddress();
        SmsUrl to = SmsUrl.parse(address);
        if (to == null || to.isServer()) {
            throw new IllegalArgumentException("No destination: " + address);
        }
        if (SmsUrl.isReserved(to.port)) {
            throw new SecurityException("Reserved port " + to.port);
        }
        int segments = numberOfSegments(msg);
        if (segments == 0) {
            throw new IllegalArgumentException("Message too large");
        }
        SecurityManager.getInstance().checkPermission(SEND, new String[] {address, String.valueOf(segments)});
        byte[] addressBytes = address.getBytes();
        synchronized (sendLock) {
            synchronized (sendDoneLock) {
                sendDone = false;
            }
            int result;
            byte[] data = null;
            if (msg instanceof BinaryMessage) {
                data = ((BinaryMessage) msg).getPayloadData();
                result = nativeSmsSend(id, JktWmaMessage.BINARY, addressBytes, data, 0);
            } else {
                String text = ((TextMessage) msg).getPayloadText();
                int block = nativeSmsCopyText(text == null ? "" : text);
                if (block == 0) {
                    throw new OutOfMemoryError();
                }
                result = nativeSmsSend(id, JktWmaMessage.TEXT, addressBytes, null, block);
                nativeSmsFreeText(block);
            }
            if (result == RESERVED) {
                throw new SecurityException("Reserved port " + to.port);
            }
            if (result != OK) {
                throw new IOException("Cannot send to " + address);
            }
            nativeSmsUnlockMessage(addressBytes, data);
            synchronized (sendDoneLock) {
                while (!sendDone && open) {
                    try {
                        sendDoneLock.wait();
                    } catch (InterruptedException e) {
                        // the end still comes
                    }
                }
                if (!sendDone) {
                    throw new InterruptedIOException("Connection closed while sending");
                }
                if (!sendOk) {
                    throw new IOException("Sending to " + address + " failed");
                }
            }
        }
    }

    public Message receive() throws IOException, InterruptedIOException {
        if (!open) {
            throw new IOException("Connection closed");
        }
        if (!nativeSmsIsPermittedToReceive(id)) {
            throw new IOException("A client connection does not receive");
        }
        for (;;) {
            int seen;
            synchronized (arrivalLock) {
                seen = arrivals;
            }
            JktWmaMessage m = new JktWmaMessage();
            int result = nativeSmsReceiveMessage(id, m);
            if (result == OK) {
                return m.toMessage();
            }
            if (!open) {
                throw new InterruptedIOException("Connection closed while receiving");
            }
            if (result != NOTHING) {
                throw new IOException("Cannot receive");
            }
            synchronized (arrivalLock) {
                while (open && arrivals == seen) {
                    try {
                        arrivalLock.wait();
                    } catch (InterruptedException e) {
                        // go on waiting
                    }
                }
            }
            if (!open) {
                throw new InterruptedIOException("Connection closed while receiving");
            }
        }
    }

    public void setMessageListener(MessageListener l) throws IOException {
        if (!open) {
            throw new IOException("Connection closed");
        }
        if (l != null && !nativeSmsIsPermittedToReceive(id)) {
            throw new IOException("A client connection does not receive");
        }
        listener = l;
        if (l != null && nativeSmsHasMessage(id)) {
            WmaEventThread.postEvent(id, WmaEventThread.LISTENER_SET);
        }
    }

    public int numberOfSegments(Message msg) {
        if (!(msg instanceof MessageImpl)) {
            return 0;
        }
        String address = msg.getAddress();
        byte[] addressBytes = address == null ? null : address.getBytes();
        if (msg instanceof BinaryMessage) {
            byte[] data = ((BinaryMessage) msg).getPayloadData();
            return open ? nativeSmsNumberOfSegmentsBinaryMessage(id, addressBytes, data)
                        : nativeSmsNumberOfSegmentsByUrlBinaryMessage(url.getBytes(), addressBytes, data);
        }
        String text = ((TextMessage) msg).getPayloadText();
        return open ? nativeSmsNumberOfSegmentsTextMessage(id, addressBytes, text)
                    : nativeSmsNumberOfSegmentsByUrlTextMessage(url.getBytes(), addressBytes, text);
    }

    public void close() throws IOException {
        if (!open) {
            return;
        }
        open = false;
        nativeSmsClose(id);
        WmaEventThread.unregister(id);
        synchronized (arrivalLock) {
            arrivalLock.notifyAll();
        }
        synchronized (sendDoneLock) {
            sendDoneLock.notifyAll();
        }
    }

    /** An event for the connection, on the messaging event thread. */
    void deliver(int kind) {
        if (kind == WmaEventThread.SENT || kind == WmaEventThread.FAILED) {
            synchronized (sendDoneLock) {
                sendDone = true;
                sendOk = kind == WmaEventThread.SENT;
                sendDoneLock.notifyAll();
            }
            return;
        }
        if (kind == WmaEventThread.RECEIVED) {
            synchronized (arrivalLock) {
                arrivals++;
                arrivalLock.notifyAll();
            }
        } else if (kind != WmaEventThread.LISTENER_SET) {
            return;
        }
        MessageListener l = listener;
        if (l != null && open) {
            try {
                l.notifyIncomingMessage(this);
            } catch (RuntimeException e) {
                // the MIDlet's fault: the thread serves the other events
            }
        }
    }

    private static native int nativeInitialize();

    private static native int nativeSmsOpen(byte[] url);

    private static native int nativeSmsClose(int id);

    private static native int nativeSmsNumberOfSegmentsBinaryMessage(int id, byte[] address, byte[] data);

    private static native int nativeSmsNumberOfSegmentsTextMessage(int id, byte[] address, String text);

    private static native int nativeSmsNumberOfSegmentsByUrlBinaryMessage(byte[] url, byte[] address, byte[] data);

    private static native int nativeSmsNumberOfSegmentsByUrlTextMessage(byte[] url, byte[] address, String text);

    private static native int nativeSmsSend(int id, int type, byte[] address, byte[] data, int textBlock);

    private static native void nativeSmsUnlockMessage(byte[] address, byte[] data);

    private static native boolean nativeSmsIsPermittedToReceive(int id);

    private static native boolean nativeSmsHasMessage(int id);

    private static native int nativeSmsReceiveMessage(int id, JktWmaMessage message);

    private static native int nativeSmsCopyText(String text);

    private static native void nativeSmsFreeText(int block);
}
