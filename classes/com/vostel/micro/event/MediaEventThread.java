package com.vostel.micro.event;

import com.vostel.media.core.MediaControl;

/**
 * The thread of the media events: the players' events and those Java posts
 * for a player, each handed to its player by (media type, player id), in
 * posting order. It starts with the media classes, before the first player.
 */
public final class MediaEventThread extends AbstractEventThread {
    private static final int MAX_EVENT_WORDS = 5;
    /** The players the queue is sized for. */
    private static final int PLAYERS = 16;

    private static MediaEventThread thread;

    private MediaEventThread() {
        super(initEventQueue(PLAYERS), MAX_EVENT_WORDS);
    }

    /** Opens the media event queue and starts its thread, once. */
    public static synchronized void startOnce() {
        if (thread == null) {
            thread = new MediaEventThread();
            thread.start();
        }
    }

    /** Words: player id, media type, code, argument 1, argument 2. */
    protected void dispatch(int[] words, int count) {
        if (count >= MAX_EVENT_WORDS) {
            MediaControl.dispatchEvent(words[0], words[1], words[2], words[3], words[4]);
        }
    }

    /**
     * Opens the media event queue, sized for that many players: the id of
     * the thread that serves it.
     */
    private static native int initEventQueue(int players);
}
