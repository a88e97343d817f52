package com.vostel.security;

/**
 * The state words of the running suite's permissions and the texts of
 * their questions. Only this package reads and changes them.
 *
 * A state word: 0x100 allowed; 0x200 with the interaction mode in its low
 * four bits (1 blanket, 2 session, 4 oneshot, 8 no).
 */
final class DefaultPermission {
    static final int ALLOWED = 0x100;
    static final int USER = 0x200;
    static final int MODE_MASK = 0xF;
    static final int BLANKET = 1;
    static final int SESSION = 2;
    static final int ONESHOT = 4;
    static final int NO = 8;

    /** SetState's answer when the user must choose between two settings. */
    static final int MUST_CHOOSE = 2;

    private DefaultPermission() {
    }

    static int getState(int index) {
        return nativeGetState(index);
    }

    static int setState(int index, int state) {
        return nativeSetState(index, state);
    }

    static int getInteractionModes(int index) {
        return nativeGetInteractionModes(index);
    }

    /** The message with %0 to %9 replaced by the arguments. */
    static String getMessage(int index, String[] arguments) {
        StringBuffer joined = new StringBuffer();
        for (int i = 0; i < arguments.length; i++) {
            if (i > 0) {
                joined.append('\0');
            }
            joined.append(arguments[i] == null ? "" : arguments[i]);
        }
        return nativeGetMessage(index, joined.toString());
    }

    static String getTitle(int index) {
        return nativeGetTitle(index);
    }

    static String getAlertTitle() {
        return nativeGetAlertTitle();
    }

    static String getAlertMessage() {
        return nativeGetAlertMessage();
    }

    static String[] getExclusiveChoices() {
        String[] choices = new String[2];
        nativeGetExclusiveChoices(choices);
        return choices;
    }

    static int setExclusiveChoice(int choice) {
        return nativeSetExclusiveChoice(choice);
    }

    static int beginModifyStates() {
        return nativeBeginModifyStates();
    }

    /** 0 when stored; -1 when the states hold for this run only. */
    static int endModifyStates() {
        return nativeEndModifyStates();
    }

    private static native int nativeGetState(int index);

    private static native int nativeSetState(int index, int state);

    private static native int nativeGetInteractionModes(int index);

    private static native String nativeGetMessage(int index, String arguments);

    private static native String nativeGetTitle(int index);

    private static native String nativeGetAlertMessage();

    private static native String nativeGetAlertTitle();

    private static native void nativeGetExclusiveChoices(String[] choices);

    private static native int nativeSetExclusiveChoice(int choice);

    private static native int nativeBeginModifyStates();

    private static native int nativeEndModifyStates();
}
