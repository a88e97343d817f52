package tests.vmhost;

import com.vostel.micro.event.UiEventThread;

/**
 * The user-interface event thread of a test MIDlet: it creates the VM's
 * user-interface queues and hands each key event to its listener; other
 * events are dropped. One per run (the queues are created once).
 */
public final class KeyEvents extends UiEventThread {
    private static final int KEY_EVENT = 0;
    private final KeyListener listener;

    public KeyEvents(KeyListener listener) {
        this.listener = listener;
    }

    protected void dispatch(int[] words, int count) {
        if (count >= 3 && words[0] == KEY_EVENT) {
            listener.keyEvent(words[1], words[2]);
        }
    }
}
