package jp.co.orvex.cldc.micro.event;

import com.vostel.micro.event.AbstractEventThread;
import java.util.Hashtable;

/**
 * The thread of the socket and secure-socket events. Each event is
 * {type, handle, kind, value}: type 1 a plain socket, 3 a secure one; kind
 * 0 connect, 1 send, 2 receive, 3 shutdown, 4 close. The queues are made
 * on first use; a dispatching thread hands each event to the waiter
 * registered for the handle (events of a handle without one are dropped)
 * while any handle has one, and the next registration starts another.
 */
public final class ConnectionEventThread {
    public static final int CONNECT = 0;
    public static final int SEND = 1;
    public static final int RECEIVE = 2;
    public static final int SHUTDOWN = 3;
    public static final int CLOSE = 4;

    private static final int TYPE_SOCKET = 1;
    private static final int TYPE_SECURE = 3;

    private static ConnectionEventThread instance;

    private final Hashtable plain = new Hashtable();
    private final Hashtable secure = new Hashtable();

    /** The results of one connection's operations, one per kind. */
    public static final class Waiter {
        private final boolean[] arrived = new boolean[CLOSE + 1];
        private final int[] values = new int[CLOSE + 1];

        /** Forgets an earlier result of the kind: call before starting it. */
        public synchronized void expect(int kind) {
            arrived[kind] = false;
        }

        /** Waits for the result of the kind and takes it. */
        public synchronized int await(int kind) {
            while (!arrived[kind]) {
                try {
                    wait();
                } catch (InterruptedException e) {
                    // the result still comes
                }
            }
            arrived[kind] = false;
            return values[kind];
        }

        synchronized void post(int kind, int value) {
            if (kind < 0 || kind > CLOSE) {
                return;
            }
            values[kind] = value;
            arrived[kind] = true;
            notifyAll();
        }
    }

    private static final class Dispatcher extends AbstractEventThread {
        private final ConnectionEventThread owner;

        Dispatcher(ConnectionEventThread owner, int id, int words) {
            super("connection events", id, words);
            this.owner = owner;
        }

        protected boolean finished() {
            return owner.done(this);
        }

        protected void dispatch(int[] words, int count) {
            if (count >= 4) {
                owner.deliver(words[0], words[1], words[2], words[3]);
            }
        }
    }

    private final int queue;
    private final int words;
    private Dispatcher dispatcher;

    private ConnectionEventThread() {
        queue = initEventQueue(0);
        words = getBufferSize();
    }

    /** The thread's queues, made on the first call. */
    public static synchronized ConnectionEventThread get() {
        if (instance == null) {
            instance = new ConnectionEventThread();
        }
        return instance;
    }

    /**
     * Hands the events of the handle to the waiter from now on, until its
     * close event; the dispatching thread runs while any handle has a
     * waiter (a program's end waits for no idle thread).
     */
    public synchronized void register(boolean isSecure, int handle, Waiter waiter) {
        (isSecure ? secure : plain).put(new Integer(handle), waiter);
        if (dispatcher == null) {
            dispatcher = new Dispatcher(this, queue, words);
            dispatcher.start();
        }
    }

    public synchronized void unregister(boolean isSecure, int handle) {
        (isSecure ? secure : plain).remove(new Integer(handle));
    }

    private synchronized boolean done(Dispatcher d) {
        if (!plain.isEmpty() || !secure.isEmpty() || dispatcher != d) {
            return false;
        }
        dispatcher = null;
        return true;
    }

    private void deliver(int type, int handle, int kind, int value) {
        Hashtable table = type == TYPE_SOCKET ? plain : type == TYPE_SECURE ? secure : null;
        if (table == null) {
            return;
        }
        Waiter w;
        synchronized (this) {
            Integer key = new Integer(handle);
            w = (Waiter) table.get(key);
            if (w != null && kind == CLOSE) {
                // The port let the socket go: nothing more comes for it.
                table.remove(key);
            }
        }
        if (w != null) {
            w.post(kind, value);
        }
    }

    private native int initEventQueue(int unused);

    private static native int getBufferSize();
}
