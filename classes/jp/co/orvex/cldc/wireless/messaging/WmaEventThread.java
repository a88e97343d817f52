package jp.co.orvex.cldc.wireless.messaging;

import com.vostel.micro.event.AbstractEventThread;
import java.util.Hashtable;

/**
 * The thread of the messaging events {connection id, kind, 0}: kind 1 a
 * send finished, 4 it failed, 3 a message arrived; the connections post 2
 * (a listener was set while messages wait) and 5 (a connection closed, to
 * wake the thread). Each event goes to the connection registered for its
 * id (others are dropped), on this thread, in posting order. The queue is
 * made on first use; the thread runs while any connection is registered,
 * and the next registration starts another.
 */
final class WmaEventThread extends AbstractEventThread {
    static final int SENT = 1;
    static final int LISTENER_SET = 2;
    static final int RECEIVED = 3;
    static final int FAILED = 4;
    static final int CLOSED = 5;

    private static final int EVENT_WORDS = 3;

    private static int queue;
    private static final Hashtable connections = new Hashtable();
    private static WmaEventThread running;

    private WmaEventThread(int id) {
        super("messaging events", id, EVENT_WORDS);
    }

    /** Hands the connection the events of its id from now on. */
    static synchronized void register(int id, SMSConnectionImpl connection) {
        if (queue == 0) {
            queue = initEventQueue();
        }
        connections.put(new Integer(id), connection);
        if (running == null) {
            running = new WmaEventThread(queue);
            running.start();
        }
    }

    /** Forgets the connection and wakes the thread, which may then end. */
    static void unregister(int id) {
        synchronized (WmaEventThread.class) {
            connections.remove(new Integer(id));
        }
        postEvent(id, CLOSED);
    }

    protected void dispatch(int[] words, int count) {
        if (count < 2) {
            return;
        }
        SMSConnectionImpl c;
        synchronized (WmaEventThread.class) {
            c = (SMSConnectionImpl) connections.get(new Integer(words[0]));
        }
        if (c != null) {
            c.deliver(words[1]);
        }
    }

    protected boolean finished() {
        synchronized (WmaEventThread.class) {
            if (!connections.isEmpty() || running != this) {
                return false;
            }
            running = null;
            return true;
        }
    }

    private static native int initEventQueue();

    /** Posts an event of the Java side: whether the queue took it. */
    static native boolean postEvent(int id, int kind);
}
