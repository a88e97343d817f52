package com.vostel.joe;

/**
 * A toolkit event as the UI event thread reads it from the VM's queue. The
 * event ids come from the toolkit, so that both sides use the same values.
 */
public abstract class AbstractJoeGUIEvent {
    /** The native editor changed a component's content. */
    public static final int CONTENT_CHANGED;
    /** A deferred call: the response handler runs on the event thread. */
    public static final int DEFERRED_CALL;
    /** A component stopped being active. */
    public static final int DEACTIVATED;
    /** A component became active. */
    public static final int ACTIVATED;
    /** Editing of a text component or date field ended. */
    public static final int EDIT_ENDED;
    /** A shown component needs painting. */
    public static final int REPAINT;

    static {
        initIDs();
        CONTENT_CHANGED = contentChanged();
        DEFERRED_CALL = deferredCall();
        DEACTIVATED = deactivated();
        ACTIVATED = activated();
        EDIT_ENDED = editEnded();
        REPAINT = repaint();
    }

    protected int eventID;
    protected int componentHandle;
    protected int type;
    protected int param1;
    protected int param2;
    protected int param3;
    protected int param4;
    protected int responseHandler;

    protected AbstractJoeGUIEvent() {
    }

    /** Looks up the fields above for the natives: 1, or 0 when it could not. */
    private static native int initIDs();

    private static native int contentChanged();

    private static native int deferredCall();

    private static native int deactivated();

    private static native int activated();

    private static native int editEnded();

    private static native int repaint();
}
