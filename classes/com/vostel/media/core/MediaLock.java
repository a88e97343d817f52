package com.vostel.media.core;

/**
 * A lock that a thread takes in one call and gives back in another: the
 * media classes' global lock and each player's control lock. It is
 * reentrant: the owner may take it again and gives it back as often.
 * Invariant: count is 0 exactly when owner is null; only the owner
 * changes count.
 */
final class MediaLock {
    private Thread owner;
    private int count;

    /** Takes the lock, waiting while another thread holds it. */
    synchronized void acquire() {
        Thread me = Thread.currentThread();
        boolean interrupted = false;
        while (owner != null && owner != me) {
            try {
                wait();
            } catch (InterruptedException e) {
                // The lock is still wanted: the interrupt is kept for the caller.
                interrupted = true;
            }
        }
        owner = me;
        count++;
        if (interrupted) {
            me.interrupt();
        }
    }

    /** Gives back one hold; IllegalMonitorStateException for a thread that holds none. */
    synchronized void release() {
        if (owner != Thread.currentThread()) {
            throw new IllegalMonitorStateException("media lock not held");
        }
        if (--count == 0) {
            owner = null;
            notifyAll();
        }
    }
}
