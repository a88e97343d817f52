package com.vostel.security.midp20;

import com.vostel.joe.JoeComponent;
import com.vostel.joe.JoeConfirm;
import com.vostel.joe.JoeMIDP;
import com.vostel.micro.SystemOption;
import com.vostel.micro.ui.ScreenHooks;
import com.vostel.security.DialogEventThread;
import com.vostel.security.UserConfirmDialog;
import java.util.Vector;
import javax.microedition.lcdui.Font;

/**
 * The confirmation questions on screen. A question, in order:
 * <ol>
 * <li>starts the toolkit (the first one; without it the answer is "Not
 * now" and a trace line);
 * <li>takes the screen from the display (ScreenHooks: paints held, a
 * full-screen displayable switched to the normal mode);
 * <li>makes the JoeConfirm over the screen and paints it between the video
 * lock and unlock;
 * <li>enters the dialog mode: from here keys and toolkit events go to the
 * dialog's queues, served by the dialog thread;
 * <li>posts the display's TAKEN, only now: whatever the MIDlet does on being
 * hidden (hideNotify) meets the dialog's queues in every run;
 * <li>waits for the dialog's answer: code 0x10008 {allowed, mode}, 0x10009
 * {choice} or 0x1000a (cancel);
 * <li>destroys the dialog, leaves the mode, gives the screen back and
 * posts GIVEN.
 * </ol>
 * Nothing in a question waits for the user-interface event thread, so a
 * question asked in a command handler is painted and answered all the
 * same.
 *
 * <p>The dialog thread hands keys to the dialog on screen, paints it on its
 * repaint requests and runs the response handler of each of its events.
 * An answer counts only when it names the dialog on screen or no component
 * (0: the launcher's answer port), so a dialog made elsewhere cannot answer:
 * its answer is refused with a trace line and kept as another component's
 * event.
 * Other components' events that come meanwhile: repaint requests are
 * dropped (the whole screen repaints afterwards), the rest are handed to
 * the display in order once the question ends.
 *
 * <p>While it waits, the question looks at the VM state every 200 ms: a
 * stop request, or a pause or stop pending while the asking thread runs a
 * lifecycle method of the MIDlet, answers "Not now"; otherwise a pause
 * request marks the application paused and the question waits on. An
 * interrupted question answers "Not now".
 */
public final class UserConfirmDialogImpl extends UserConfirmDialog {
    private static final int KEY_EVENT = 0;
    private static final int COMMAND_EVENT = 2;
    private static final int TOOLKIT_WORDS = 10;
    private static final int CODE_PERMISSION = 0x10008;
    private static final int CODE_CHOICE = 0x10009;
    private static final int CODE_CANCEL = 0x1000a;
    /** A repaint request, and the synchronous-call queue's wake that stands for folded ones. */
    private static final int CODE_REPAINT = 0x10000;
    private static final int CODE_SYNC_WAKE = 0x10002;
    private static final int NO_COMPONENT = -1;
    /** The launcher's answers name no component. */
    private static final int ANSWER_PORT = 0;
    private static final String REFUSED = "[permission] an answer from a dialog not on screen is refused";

    private static final int POLL_MILLISECONDS = 200;
    private static final int REQUEST_BITS = 0x70;
    private static final int REQUEST_PAUSE = 0x10;
    private static final int REQUEST_STOP = 0x40;
    /** An option colour's alpha: the dialog draws no colour whose top byte is 0. */
    private static final int OPAQUE = 0xFF000000;
    private static final int RGB_MASK = 0xFFFFFF;

    private static final Object answerLock = new Object();
    private static int[] answer;
    private static int expected;
    private static Thread events;
    /** The dialog on screen, null between questions (answerLock). */
    private static JoeConfirm onScreen;
    /** Other components' events kept while a question is open (answerLock). */
    private static final Vector kept = new Vector();

    public UserConfirmDialogImpl() {
    }

    protected int[] askPermission(int index, String title, String message, int modes, int currentMode) {
        int[] got = ask(CODE_PERMISSION, JoeConfirm.TYPE_CHOICE, index, title, message, modes, currentMode,
                null, null);
        if (got == null || got[0] == CODE_CANCEL) {
            return new int[] {NOT_NOW, currentMode};
        }
        return new int[] {got[1] != 0 ? 1 : 0, got[2]};
    }

    protected int askChoice(String title, String message, String first, String second) {
        int[] got = ask(CODE_CHOICE, JoeConfirm.TYPE_EXCLUSIVE, -1, title, message, 0, 0, first, second);
        return got == null || got[0] == CODE_CANCEL ? CANCEL : got[1];
    }

    /** One question on screen: the answer {code, word, word}, or null for "Not now". */
    private static int[] ask(int code, int type, int index, String title, String message, int modes,
            int currentMode, String first, String second) {
        if (!JoeComponent.isStarted()) {
            System.err.println("[permission] the toolkit did not start: the question is answered \"Not now\"");
            return null;
        }
        if (!"0".equals(option("midp20_permissionUseNativeDialog", "0"))) {
            System.err.println("[permission] the platform dialog answers no key: the toolkit's dialog asks");
        }
        startEvents();
        ScreenHooks hooks = ScreenHooks.get();
        if (hooks != null) {
            hooks.takeScreen();
        }
        JoeConfirm dialog = null;
        boolean told = false;
        try {
            JoeComponent.nativeUIGraphicsInit();
            dialog = make(type, index, title, message, modes, currentMode, first, second);
            lockVideo();
            try {
                dialog.show();
                dialog.setState(JoeComponent.STATE_FOCUSED);
                dialog.paint();
            } finally {
                unlockVideo();
            }
            synchronized (answerLock) {
                answer = null;
                expected = code;
                onScreen = dialog;
            }
            told = true;
            return waitAnswer();
        } catch (OutOfMemoryError e) {
            System.err.println("[permission] no memory for the dialog: the question is answered \"Not now\"");
            return null;
        } catch (RuntimeException e) {
            System.err.println("[permission] the dialog failed (" + e + "): the question is answered \"Not now\"");
            return null;
        } finally {
            Vector later;
            synchronized (answerLock) {
                onScreen = null;
                expected = 0;
                later = takeKept();
            }
            if (dialog != null) {
                dialog.hide();
                dialog.destroy();
            }
            if (hooks != null) {
                hooks.giveScreen();
                for (int i = 0; i < later.size(); i++) {
                    hooks.handLater((int[]) later.elementAt(i));
                }
            }
            if (told) {
                displaySwitchOn();
            }
        }
    }

    /** The dialog of the question over the screen, its texts and colours from the options. */
    private static JoeConfirm make(int type, int index, String title, String message, int modes,
            int currentMode, String first, String second) {
        JoeConfirm d = new JoeConfirm(JoeMIDP.OWNER_PERMISSION_DIALOG);
        try {
            d.setFont(Font.getDefaultFont());
            d.setLocation(0, 0);
            d.setSize(d.getPreferredWidth(), d.getPreferredHeight());
            d.setForegroundColor(color("midp20_permissionDialog_foreground", 0));
            d.setBackgroundColor(color("midp20_permissionDialog_background", RGB_MASK));
            d.setTextChoices(false, option("midp20_permissionBlanket", null), option("midp20_permissionSession", null),
                    option("midp20_permissionSessionNo", null), option("midp20_permissionOneshot", null),
                    option("midp20_permissionNotNow", null), option("midp20_permissionNever", null));
            d.setTextOk(option("midp20_permissionOk", "OK"));
            d.setTextCancel(option("midp20_permissionCancel", "Cancel"));
            d.setOkKeyPos(acceptKey());
            d.setCancelKeyPos(rejectKey());
            d.setDialogType(type);
            if (type == JoeConfirm.TYPE_CHOICE) {
                d.setPermissionIndex(index);
            }
            boolean untitled = title == null || title.length() == 0;
            d.setTitle(untitled ? option("midp20_permissionDefault", "Allow?") : title);
            d.setMessage(message);
            if (type == JoeConfirm.TYPE_CHOICE) {
                d.setInteractionModes(modes);
                d.setInitialInteractionMode(currentMode);
            } else {
                d.setTextExclusiveChoices(first, second);
            }
            return d;
        } catch (RuntimeException e) {
            d.destroy();
            throw e;
        } catch (OutOfMemoryError e) {
            d.destroy();
            throw e;
        }
    }

    /**
     * {code, word, word} of the answer, or null for "Not now". The display
     * hears of the question (TAKEN) only in the dialog mode.
     */
    private static int[] waitAnswer() {
        enterMode();
        try {
            displaySwitchOff();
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

    private static void startEvents() {
        synchronized (answerLock) {
            if (events == null) {
                events = new Events();
                events.start();
            }
        }
    }

    /** The kept events, the list emptied (answerLock). */
    private static Vector takeKept() {
        Vector later = new Vector(kept.size());
        for (int i = 0; i < kept.size(); i++) {
            later.addElement(kept.elementAt(i));
        }
        kept.removeAllElements();
        return later;
    }

    private static boolean isAnswer(int code) {
        return code == CODE_PERMISSION || code == CODE_CHOICE || code == CODE_CANCEL;
    }

    /** Paints the dialog, unless it is gone meanwhile. */
    private static void repaint(JoeConfirm d) {
        lockVideo();
        try {
            if (!d.isDestroyed()) {
                d.paint();
            }
        } finally {
            unlockVideo();
        }
    }

    private static String option(String key, String otherwise) {
        String value = SystemOption.getOption(key);
        return value != null ? value : otherwise;
    }

    /** An option's colour "0x" and up to eight hexadecimal digits, made opaque; otherwise when malformed. */
    private static int color(String key, int otherwise) {
        String text = option(key, "");
        int value = otherwise;
        if (text.length() >= 3 && text.length() <= 10 && text.startsWith("0x")) {
            value = 0;
            for (int i = 2; i < text.length(); i++) {
                int digit = Character.digit(text.charAt(i), 16);
                if (digit < 0) {
                    value = otherwise;
                    break;
                }
                value = (value << 4) | digit;
            }
        }
        return OPAQUE | (value & RGB_MASK);
    }

    /** The dialog's queues: keys and toolkit events while a question is open. */
    private static final class Events extends DialogEventThread {
        protected void dispatch(int[] words, int count) {
            JoeConfirm d;
            synchronized (answerLock) {
                d = onScreen;
            }
            try {
                if (words[0] == KEY_EVENT && count >= 3) {
                    if (d != null) {
                        d.key(words[1], words[2]);
                    }
                } else if (words[0] == COMMAND_EVENT && count >= TOOLKIT_WORDS) {
                    toolkitEvent(d, words);
                }
            } catch (RuntimeException e) {
                // The dialog went down while its event was in hand.
            }
        }

        private void toolkitEvent(JoeConfirm d, int[] words) {
            int component = words[1];
            int code = words[3];
            boolean ours = d != null && JoeComponent.peerOf(component, JoeConfirm.TYPE) == d;
            if (code == CODE_SYNC_WAKE && component == NO_COMPONENT || code == CODE_REPAINT) {
                if (d != null && (ours || component == NO_COMPONENT)) {
                    repaint(d);
                }
                return;
            }
            if (ours) {
                callNativeRoutine(component, words[2], words[8], words[4], words[5], words[6], words[7], code,
                        words[9]);
            }
            int[] copy = new int[TOOLKIT_WORDS];
            System.arraycopy(words, 0, copy, 0, TOOLKIT_WORDS);
            synchronized (answerLock) {
                if (ours || component == ANSWER_PORT && words[2] == JoeConfirm.TYPE) {
                    if (expected != 0 && (code == expected || code == CODE_CANCEL)) {
                        answer = new int[] {code, words[4], words[5]};
                        expected = 0;
                        answerLock.notifyAll();
                    }
                    return;
                }
                if (onScreen != null) {
                    if (words[2] == JoeConfirm.TYPE && isAnswer(code)) {
                        System.err.println(REFUSED);
                    }
                    kept.addElement(copy);
                    return;
                }
            }
            // Late for the question: to the display at once.
            ScreenHooks hooks = ScreenHooks.get();
            if (hooks != null) {
                hooks.handLater(copy);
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
