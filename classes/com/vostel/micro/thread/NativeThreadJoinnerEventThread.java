package com.vostel.micro.thread;

import com.vostel.micro.event.AbstractEventThread;

/**
 * The thread of the HTTP events, each {connection, 0, event, parameter}.
 * The queue is made once per run; a thread that ended may be followed by
 * another one over the same queue.
 */
public abstract class NativeThreadJoinnerEventThread extends AbstractEventThread {
    private static final int EVENT_WORDS = 4;
    private static int queue = -1;

    protected NativeThreadJoinnerEventThread() {
        super("HTTP events", queue(), EVENT_WORDS);
    }

    private static synchronized int queue() {
        if (queue < 0) {
            queue = initEventQueue(EVENT_WORDS);
        }
        return queue;
    }

    /** Creates the HTTP queue for events of n words: its event thread's id. */
    private static native int initEventQueue(int n);
}
