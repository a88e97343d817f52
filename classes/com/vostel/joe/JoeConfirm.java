package com.vostel.joe;

/**
 * The peer of the permission dialog: the question whether a MIDlet may use
 * a protected function, on the whole screen. A title, a wrapped message and,
 * by type, the choice list (TYPE_CHOICE: the choice texts the interaction
 * modes leave), the two-row exclusive list (TYPE_EXCLUSIVE) or nothing
 * (TYPE_MESSAGE). The accept soft key answers with one event: ANSWERED
 * (allowed, mode) for TYPE_CHOICE, EXCLUSIVE_ANSWERED (row, 0) for the
 * others; the reject soft key posts CANCELLED in TYPE_MESSAGE and
 * TYPE_EXCLUSIVE only.
 *
 * <p>Set the texts before the interaction modes, the modes before the
 * initial mode: each step reads what the one before stored.
 */
public final class JoeConfirm extends JoeComponent {
    public static final int TYPE_EXCLUSIVE = typeExclusive();
    public static final int TYPE_MESSAGE = typeMessage();
    public static final int TYPE_CHOICE = typeChoice();
    public static final int MODE_BLANKET = modeBlanket();
    public static final int MODE_SESSION = modeSession();
    public static final int MODE_ONESHOT = modeOneshot();
    public static final int MODE_NEVER = modeNever();
    public static final int EXCLUSIVE_ANSWERED = exclusiveAnswered();
    public static final int CANCELLED = cancelled();
    public static final int ANSWERED = answered();
    /** The allowed word of a refusing answer. */
    public static final int DENIED = denied();
    /** The toolkit's component kind of the dialog. */
    public static final int TYPE = kind();

    /** A dialog for the owner, JoeMIDP.OWNER_PERMISSION_DIALOG; OutOfMemoryError when it cannot be made. */
    public JoeConfirm(int owner) {
        super(create(checkStarted(owner)));
    }

    public synchronized void setPermissionIndex(int index) {
        checkAlive();
        nSetPermissionIndex(index);
    }

    public synchronized void setInitialInteractionMode(int mode) {
        checkAlive();
        nSetInitialInteractionMode(mode);
    }

    /** Rebuilds the choice list; OutOfMemoryError when a row cannot be made. */
    public synchronized void setInteractionModes(int modes) {
        checkAlive();
        if (nSetInteractionModes(modes) != 0) {
            throw new OutOfMemoryError();
        }
    }

    /** TYPE_CHOICE, TYPE_MESSAGE or TYPE_EXCLUSIVE, else IllegalArgumentException. */
    public synchronized void setDialogType(int type) {
        checkAlive();
        if (type != TYPE_CHOICE && type != TYPE_MESSAGE && type != TYPE_EXCLUSIVE) {
            throw new IllegalArgumentException("dialog type " + type);
        }
        nSetDialogType(type);
    }

    /**
     * The six choice texts; with rebuild the list is made again from them
     * at once. A null text is an empty one.
     */
    public synchronized void setTextChoices(boolean rebuild, String t1, String t2, String t3, String t4,
            String t5, String t6) {
        checkAlive();
        if (nSetTextChoices(rebuild, t1, t2, t3, t4, t5, t6) != 0) {
            throw new OutOfMemoryError();
        }
    }

    /** The two rows of the exclusive list; the first is checked. */
    public synchronized void setTextExclusiveChoices(String first, String second) {
        checkAlive();
        if (nSetTextExclusiveChoices(first, second) != 0) {
            throw new OutOfMemoryError();
        }
    }

    public synchronized void setTextOk(String text) {
        checkAlive();
        holdText(nSetTextOk(text == null ? "" : text));
    }

    public synchronized void setTextCancel(String text) {
        checkAlive();
        holdText(nSetTextCancel(text == null ? "" : text));
    }

    /** The message, null for none. */
    public synchronized void setMessage(String message) {
        checkAlive();
        holdText(nSetMessage(message));
    }

    public synchronized void setTitle(String title) {
        checkAlive();
        holdText(nSetTitle(title == null ? "" : title));
    }

    /** The soft key of the accept answer, 1 to 3, else IllegalArgumentException. */
    public synchronized void setOkKeyPos(int position) {
        checkAlive();
        nSetOkKeyPos(checkPosition(position));
    }

    /** The soft key of the reject answer, 1 to 3, else IllegalArgumentException. */
    public synchronized void setCancelKeyPos(int position) {
        checkAlive();
        nSetCancelKeyPos(checkPosition(position));
    }

    /** 0xAARRGGBB; a colour whose alpha is 0 is not drawn. */
    public synchronized void setForegroundColor(int argb) {
        checkAlive();
        nSetForegroundColor(argb);
    }

    public synchronized void setBackgroundColor(int argb) {
        checkAlive();
        nSetBackgroundColor(argb);
    }

    /** The insets of every dialog's content, in pixels; negative ones IllegalArgumentException. */
    public static void setClientInsets(int top, int left, int right, int bottom) {
        checkStarted(0);
        if (top < 0 || left < 0 || right < 0 || bottom < 0) {
            throw new IllegalArgumentException("negative inset");
        }
        nSetClientInsets(top, left, right, bottom);
    }

    /** Every dialog is drawn and answered by the platform's own from now on. */
    public static void setNativeDialogEvtHandler() {
        checkStarted(0);
        nSetNativeDialogEvtHandler();
    }

    protected void destroyHandle(int handle) {
        destroy(handle);
    }

    private static int checkPosition(int position) {
        if (position < 1 || position > 3) {
            throw new IllegalArgumentException("soft key " + position);
        }
        return position;
    }

    private static void holdText(int result) {
        if (result != 0) {
            throw new OutOfMemoryError();
        }
    }

    private static native int create(int owner);

    private static native void destroy(int handle);

    private native void finalize();

    private native void nSetPermissionIndex(int index);

    private native void nSetInitialInteractionMode(int mode);

    private native int nSetInteractionModes(int modes);

    private native void nSetDialogType(int type);

    private native int nSetTextChoices(boolean rebuild, String t1, String t2, String t3, String t4, String t5,
            String t6);

    private native int nSetTextExclusiveChoices(String first, String second);

    private native int nSetTextOk(String text);

    private native int nSetTextCancel(String text);

    private native int nSetMessage(String message);

    private native int nSetTitle(String title);

    private native void nSetOkKeyPos(int position);

    private native void nSetCancelKeyPos(int position);

    private native void nSetForegroundColor(int argb);

    private native void nSetBackgroundColor(int argb);

    private static native void nSetClientInsets(int top, int left, int right, int bottom);

    private static native void nSetNativeDialogEvtHandler();

    private static native int typeExclusive();

    private static native int typeMessage();

    private static native int typeChoice();

    private static native int modeBlanket();

    private static native int modeSession();

    private static native int modeOneshot();

    private static native int modeNever();

    private static native int exclusiveAnswered();

    private static native int cancelled();

    private static native int answered();

    private static native int denied();

    private static native int kind();
}
