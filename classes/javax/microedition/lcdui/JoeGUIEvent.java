package javax.microedition.lcdui;

import com.vostel.joe.AbstractJoeGUIEvent;
import com.vostel.joe.JoeComponent;

/**
 * A toolkit event taken from the UI queue: the callback words {2,
 * component, kind, code, p1..p4, type, handler}. Only the UI event handler
 * makes these, from the queue's words: running one jumps to its handler.
 */
final class JoeGUIEvent extends AbstractJoeGUIEvent {
    /** The synchronous-call queue's wake names no component. */
    private static final int NO_COMPONENT = -1;

    final int kind;

    JoeGUIEvent(int[] words) {
        componentHandle = words[1];
        kind = words[2];
        eventID = words[3];
        param1 = words[4];
        param2 = words[5];
        param3 = words[6];
        param4 = words[7];
        type = words[8];
        responseHandler = words[9];
    }

    int code() {
        return eventID;
    }

    /** The live peer of the event's component, or null. */
    JoeComponent peer() {
        return JoeComponent.peerOf(componentHandle, kind);
    }

    /** The wake of the synchronous-call queue: it stands for the repaints it folded. */
    boolean isSyncWake() {
        return componentHandle == NO_COMPONENT && eventID == EDIT_ENDED;
    }

    /**
     * Runs the event: its component's peer passes it to the peer's listener,
     * then the response handler runs. An event whose handle has no live peer
     * registered under the event's kind (the peer was collected, or the
     * handle was reused since) is dropped, handler and all: the component it
     * names is gone.
     */
    void run() {
        JoeComponent peer = JoeComponent.peerOf(componentHandle, kind);
        if (peer == null) {
            return;
        }
        peer.joeEvent(eventID, param1, param2, param3, param4);
        runHandler();
    }

    private native void runHandler();

    /** Posts the events the queue refused, in order, until it refuses one. */
    static native void postRefused();
}
