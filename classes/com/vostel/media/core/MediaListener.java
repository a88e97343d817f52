package com.vostel.media.core;

/** Receives the events of a player, on the media event thread. */
public interface MediaListener {
    /** Native codes of {@link #mediaEvent}. */
    int STOPPED_AT_TIME = 2;
    int END_OF_MEDIA = 3;
    int DURATION = 4;
    int LOOPED = 128;

    /** An event the player posted: its code and its value. */
    void mediaEvent(MediaControl control, int code, long value);

    /** An event Java raised for the player ({@link MediaControl#postEvent}). */
    void javaEvent(MediaControl control, int event, long value);
}
