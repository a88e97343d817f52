package com.vostel.media.core;

/**
 * Gives meaning to a player's optional events: the native events that its
 * optional controllers (stop time, ...) make it post, which the core does
 * not know. A player's parsers are asked in the order they were added
 * ({@link MediaControl#addOptionalParser}); the first that takes an event
 * ends the search. Called on the media event thread, without locks held.
 */
public interface MediaEventParser {
    /** True when the parser took the event of that native code and value. */
    boolean parseEvent(MediaControl control, int code, long value);
}
