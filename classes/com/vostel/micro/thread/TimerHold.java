package com.vostel.micro.thread;

/**
 * The suspension of timers: before the VM is suspended, every live Timer's
 * thread must be waiting for the resume (its wait forgets resumes that came
 * before it began). Each Timer registers a member while its thread lives;
 * holdAll asks every member to hold and returns once as many threads wait
 * as members are registered.
 */
public final class TimerHold {
    /** A Timer's part: hold() makes its thread enter the resume wait soon. */
    public interface Member {
        void hold();
    }

    private static Member[] members = new Member[4];
    private static int count;

    private TimerHold() {
    }

    /** The threads now waiting for the resume. */
    private static native int nWaitingCount();

    public static synchronized void add(Member member) {
        if (count == members.length) {
            Member[] grown = new Member[count * 2];
            System.arraycopy(members, 0, grown, 0, count);
            members = grown;
        }
        members[count++] = member;
    }

    public static synchronized void remove(Member member) {
        for (int i = 0; i < count; i++) {
            if (members[i] == member) {
                count--;
                System.arraycopy(members, i + 1, members, i, count - i);
                members[count] = null;
                return;
            }
        }
    }

    private static synchronized Member[] snapshot() {
        Member[] copy = new Member[count];
        System.arraycopy(members, 0, copy, 0, count);
        return copy;
    }

    /**
     * Asks every registered member to hold and returns once that many
     * threads wait for the resume; members registered meanwhile are asked
     * too. A Timer whose thread ends is no member any more.
     */
    public static void holdAll() {
        for (;;) {
            Member[] now = snapshot();
            for (int i = 0; i < now.length; i++) {
                now[i].hold();
            }
            if (nWaitingCount() >= now.length) {
                return;
            }
            try {
                Thread.sleep(10);
            } catch (InterruptedException e) {
                // Looks again.
            }
        }
    }
}
