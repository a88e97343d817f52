package com.vostel.security;

/**
 * The permission checks of the running suite. The protection domain decides
 * each protected call: allowed, denied, or asked of the user with the modes
 * its policy allows; a mode the user chooses is stored with the suite.
 *
 * Order of the decision: a name the domain lacks is denied; a trusted
 * suite is denied what it declares in neither "MIDlet-Permissions" nor
 * "MIDlet-Permissions-Opt"; then the state decides: allowed; blanket
 * allowed; session allowed once granted in this run, else asked; oneshot
 * asked; no and anything else denied.
 *
 * The one instance is of the class the platform names; no other class can
 * be made one.
 */
public abstract class SecurityManager {
    /** getStatus's answers. */
    public static final int ALLOWED = 1;
    public static final int DENIED = 0;
    public static final int UNKNOWN = -1;

    private static final Object lock = new Object();
    private static SecurityManager instance;

    /** The titles of the groups granted for the session in this run. */
    private static final java.util.Vector sessionGroups = new java.util.Vector();

    protected SecurityManager() {
        if (!getClass().getName().equals(getImplClassName())) {
            throw new SecurityException();
        }
    }

    /** The security manager of the run. */
    public static SecurityManager getInstance() {
        synchronized (lock) {
            if (instance == null) {
                String name = getImplClassName();
                try {
                    instance = (SecurityManager) Class.forName(name).newInstance();
                } catch (Exception e) {
                    throw new SecurityException("no security manager " + name);
                }
            }
            return instance;
        }
    }

    /**
     * Returns when the permission is granted, asking the user where the
     * domain says so; throws SecurityException otherwise. The arguments
     * fill the question's message from its third placeholder on.
     */
    public final void checkPermission(String name, String[] args) throws SecurityException {
        int index = declaredIndex(name);
        if (index < 0) {
            throw new SecurityException(name);
        }
        int state = DefaultPermission.getState(index);
        int status = statusOf(index, state);
        if (status == ALLOWED) {
            return;
        }
        if (status == DENIED || !ask(index, name, args == null ? new String[0] : args, state)) {
            throw new SecurityException(name);
        }
    }

    /** ALLOWED, DENIED, or UNKNOWN when the user would be asked. */
    public final int getStatus(String name) {
        int index = declaredIndex(name);
        return index < 0 ? DENIED : statusOf(index, DefaultPermission.getState(index));
    }

    /** Whether the suite is trusted (its undeclared permissions are denied). */
    protected abstract boolean isTrusted();

    /** Whether the suite declares the permission. */
    protected abstract boolean isDeclared(String name);

    /** The value of the suite's attribute, or null. */
    protected abstract String getAppProperty(String key);

    private int declaredIndex(String name) {
        int index = PermissionFactory.indexOf(name);
        if (index >= 0 && isTrusted() && !isDeclared(name)) {
            return -1;
        }
        return index;
    }

    private static int statusOf(int index, int state) {
        if ((state & DefaultPermission.ALLOWED) != 0) {
            return ALLOWED;
        }
        if ((state & DefaultPermission.USER) == 0) {
            return DENIED;
        }
        switch (state & DefaultPermission.MODE_MASK) {
            case DefaultPermission.BLANKET:
                return ALLOWED;
            case DefaultPermission.SESSION:
                return sessionGroups.contains(DefaultPermission.getTitle(index)) ? ALLOWED : UNKNOWN;
            case DefaultPermission.ONESHOT:
                return UNKNOWN;
            default:
                return DENIED;
        }
    }

    /** Asks the user, applies the answer: whether the call is granted. */
    private boolean ask(int index, String name, String[] args, int state) {
        String[] arguments = new String[2 + args.length];
        arguments[0] = name;
        String suiteName = getAppProperty("MIDlet-Name");
        arguments[1] = suiteName == null ? "" : suiteName;
        System.arraycopy(args, 0, arguments, 2, args.length);
        String title = DefaultPermission.getTitle(index);
        String message = DefaultPermission.getMessage(index, arguments);
        int modes = DefaultPermission.getInteractionModes(index);
        int current = state & DefaultPermission.MODE_MASK;
        UserConfirmDialog dialog = UserConfirmDialog.getInstance();
        synchronized (UserConfirmDialog.questionLock) {
            int[] answer = dialog.askPermission(index, title, message, modes, current);
            boolean allowed = answer[0] != 0;
            int mode = answer[1];
            if (mode != current) {
                if ((mode & modes) == 0 || (mode & (mode - 1)) != 0) {
                    return false;
                }
                if (!store(dialog, index, mode)) {
                    return false;
                }
            }
            if (allowed && mode == DefaultPermission.SESSION && !sessionGroups.contains(title)) {
                sessionGroups.addElement(title);
            }
            return allowed;
        }
    }

    /** Stores the mode, resolving an exclusive setting: false on cancel. */
    private static boolean store(UserConfirmDialog dialog, int index, int mode) {
        DefaultPermission.beginModifyStates();
        int result = DefaultPermission.setState(index, DefaultPermission.USER | mode);
        if (result == DefaultPermission.MUST_CHOOSE) {
            String[] choices = DefaultPermission.getExclusiveChoices();
            int choice = dialog.askChoice(DefaultPermission.getAlertTitle(), DefaultPermission.getAlertMessage(),
                    choices[0], choices[1]);
            if (choice != 0 && choice != 1) {
                DefaultPermission.beginModifyStates();
                return false;
            }
            result = DefaultPermission.setExclusiveChoice(choice);
            if (result == DefaultPermission.MUST_CHOOSE) {
                DefaultPermission.beginModifyStates();
                return false;
            }
        }
        DefaultPermission.endModifyStates();
        return true;
    }

    private static native String getImplClassName();
}
