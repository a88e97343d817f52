package com.vostel.joe;

/**
 * Takes the toolkit events of a peer's component (the lcdui object that
 * owns the peer): called on the UI event thread before the event's handler
 * runs.
 */
public interface JoeEventListener {
    /** An event of the code (an AbstractJoeGUIEvent id) with its four words. */
    void joeEvent(JoeComponent source, int code, int p1, int p2, int p3, int p4);
}
