package com.vostel.security.midp20;

import com.vostel.security.DialogEventThread;
import com.vostel.security.UserConfirmDialog;

/**
 * The confirmation questions until the on-screen dialog exists: a question
 * enters the confirmation-dialog mode and waits for the dialog's answer, a
 * command event of component kind 13 on the dialog's queues (started with
 * the first question): code 0x10008 {allowed, mode}, 0x10009 {choice} or
 * 0x1000a (cancel).
 *
 * While it waits, the question looks at the VM state every 200 ms: a stop
 * request, or a pause or stop pending while the asking thread runs a
 * lifecycle method of the MIDlet, answers "Not now"; otherwise a pause
 * request marks the application paused and the question waits on. An
 * interrupted question answers "Not now".
 */
public final class UserConfirmDialogImpl extends UserConfirmDialog {
    private static final int COMMAND_EVENT = 2;
    private static final int KIND_DIALOG = 13;
    private static final int CODE_PERMISSION = 0x10008;
    private static final int CODE_CHOICE = 0x10009;
    private static final int CODE_CANCEL = 0x1000a;

    private static final int POLL_MILLISECONDS = 200;
    private static final int REQUEST_BITS = 0x70;
    private static final int REQUEST_PAUSE = 0x10;
    private static final int REQUEST_STOP = 0x40;

    private static final Object answerLock = new Object();
    private static int[] answer;
    private static int expected;
    private static Thread events;

    public UserConfirmDialogImpl() {
    }

    protected int[] askPermission(int index, String title, String message, int modes, int currentMode) {
        int[] got = waitAnswer(CODE_PERMISSION);
        if (got == null || got[0] == CODE_CANCEL) {
            return new int[] {NOT_NOW, currentMode};
        }
        return new int[] {got[1] != 0 ? 1 : 0, got[2]};
    }

    protected int askChoice(String title, String message, String first, String second) {
        int[] got = waitAnswer(CODE_CHOICE);
        return got == null || got[0] == CODE_CANCEL ? CANCEL : got[1];
    }

    /** {code, word, word} of the answer, or null for "Not now". */
    private static int[] waitAnswer(int code) {
        synchronized (answerLock) {
            answer = null;
            expected = code;
            if (events == null) {
                events = new Events();
                events.start();
            }
        }
        enterMode();
        try {
            int known = stateMask() & REQUEST_BITS;
            synchronized (answerLock) {
                while (answer == null) {
                    try {
                        answerLock.wait(POLL_MILLISECONDS);
                    } catch (InterruptedException e) {
                        reportInterrupted();
                        return null;
                    }
                    if (answer != null) {
                        break;
                    }
                    int mask = stateMask();
                    if ((mask & REQUEST_STOP) != 0) {
                        return null;
                    }
                    if (stateChangePending(known)) {
                        if (lifecycleCall() != 0) {
                            return null;
                        }
                        if ((mask & REQUEST_PAUSE) != 0) {
                            markPaused();
                        }
                        known = mask & REQUEST_BITS;
                    }
                }
                int[] got = answer;
                answer = null;
                expected = 0;
                return got;
            }
        } finally {
            leaveMode();
        }
    }

    /** The dialog's answers, handed to the waiting question. */
    private static final class Events extends DialogEventThread {
        protected void dispatch(int[] words, int count) {
            if (count < 6 || words[0] != COMMAND_EVENT || words[2] != KIND_DIALOG) {
                return;
            }
            int code = words[3];
            synchronized (answerLock) {
                if (expected != 0 && (code == expected || code == CODE_CANCEL)) {
                    answer = new int[] {code, words[4], words[5]};
                    expected = 0;
                    answerLock.notifyAll();
                }
            }
        }
    }

    private static native void abort();

    private static native void callNativeRoutine(int a1, int a2, int a3, int a4, int a5, int a6, int a7, int a8,
            int routine);

    private static native void lockVideo();

    private static native void unlockVideo();

    private static native void wake();

    private static native void displaySwitchOn();

    private static native void displaySwitchOff();

    private static native boolean isTrusted();

    private static native int acceptKey();

    private static native int rejectKey();

    private static native void setClip(int context, int x, int y, int width, int height);

    private static native void clearArea(int context, int x, int y, int width, int height);

    private static native int displayCommandKey(int kind);

    private static native boolean displayFullScreenMode();
}
