package jp.co.orvex.cldc.io.j2me.http;

import com.vostel.micro.thread.NativeThreadJoinnerEventThread;

/**
 * The thread of the HTTP events, each {param, 0, event, value}. It runs
 * while connections are live and ends after the event that leaves none
 * (a program's end waits for no idle thread); the next open starts
 * another.
 */
final class HttpEventThread extends NativeThreadJoinnerEventThread {
    private static final int EVENT_WORDS = 4;

    protected boolean finished() {
        return HttpNativeConnection.threadDone(this);
    }

    protected void dispatch(int[] words, int count) {
        if (count >= EVENT_WORDS) {
            HttpNativeConnection.deliver(words[0], words[2], words[3]);
        }
    }
}
