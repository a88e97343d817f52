package com.vostel.security;

/**
 * The confirmation questions of the permission checks. One question is open
 * at a time; the implementation the platform names asks the user and
 * answers; no other class can be made one.
 */
public abstract class UserConfirmDialog {
    /** Held while a question is open. */
    static final Object questionLock = new Object();

    private static final Object lock = new Object();
    private static UserConfirmDialog instance;

    /** The answer "Not now": denied, the mode unchanged. */
    public static final int NOT_NOW = 0;
    /** askChoice's answer when the user cancels. */
    public static final int CANCEL = -1;

    protected UserConfirmDialog() {
        if (!getClass().getName().equals(getImplClassName())) {
            throw new SecurityException();
        }
    }

    static UserConfirmDialog getInstance() {
        synchronized (lock) {
            if (instance == null) {
                String name = getImplClassName();
                try {
                    instance = (UserConfirmDialog) Class.forName(name).newInstance();
                } catch (Exception e) {
                    throw new SecurityException("no confirmation dialog " + name);
                }
            }
            return instance;
        }
    }

    /**
     * Asks whether the call is allowed and in which mode (one of modes);
     * currentMode is the initial choice. Answers {allowed (0 or 1), mode};
     * "Not now" is {0, currentMode}.
     */
    protected abstract int[] askPermission(int index, String title, String message, int modes, int currentMode);

    /** Asks which of two exclusive settings wins: 0, 1, or CANCEL. */
    protected abstract int askChoice(String title, String message, String first, String second);

    /** Input events go to the dialog's queues until leaveDialogMode. */
    protected static final void enterMode() {
        enterDialogMode();
    }

    protected static final void leaveMode() {
        leaveDialogMode();
    }

    /** The VM state mask: application state bits 1-8, requests 16-64. */
    protected static final int stateMask() {
        return getStateMask();
    }

    /** Whether a pause, suspend or stop request differs from known (bits 16-64). */
    protected static final boolean stateChangePending(int known) {
        return isStateChangePending(known);
    }

    /** Marks the started application paused. */
    protected static final void markPaused() {
        pauseOnRequest();
    }

    /** 2, 3 or 4 while MIDlet's start, pause or destroy wrapper is on the stack; else 0. */
    protected static final int lifecycleCall() {
        return getLifecycleCall();
    }

    /** Records that the asking thread was interrupted. */
    protected static final void reportInterrupted() {
        interrupted();
    }

    private static native String getImplClassName();

    private static native void enterDialogMode();

    private static native void leaveDialogMode();

    private static native boolean isStateChangePending(int known);

    private static native int getStateMask();

    private static native void pauseOnRequest();

    private static native int getLifecycleCall();

    private static native void interrupted();
}
