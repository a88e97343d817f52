package jp.co.orvex.cldc.io.j2me.http;

import com.vostel.micro.thread.NativeThreadJoinnerEventThread;

/** The thread of the HTTP events, each {param, 0, event, value}. */
final class HttpEventThread extends NativeThreadJoinnerEventThread {
    protected void dispatch(int[] words, int count) {
        if (count >= 4) {
            HttpNativeConnection.deliver(words[0], words[2], words[3]);
        }
    }
}
