package com.vostel.security.midp20;

/**
 * The permissions the suite declares in "MIDlet-Permissions" and
 * "MIDlet-Permissions-Opt" (comma-separated names), and whether the suite
 * runs trusted.
 */
final class DeclaredPermissions {
    private static final String[] KEYS = {"MIDlet-Permissions", "MIDlet-Permissions-Opt"};

    private DeclaredPermissions() {
    }

    static boolean isTrustedSuite() {
        return isTrusted();
    }

    static boolean isDeclared(String name) {
        for (int k = 0; k < KEYS.length; k++) {
            String list = nativeGetAppProperty(KEYS[k]);
            int start = 0;
            while (list != null && start <= list.length()) {
                int comma = list.indexOf(',', start);
                int end = comma < 0 ? list.length() : comma;
                if (list.substring(start, end).trim().equals(name)) {
                    return true;
                }
                start = end + 1;
            }
        }
        return false;
    }

    private static native String nativeGetAppProperty(String key);

    private static native boolean isTrusted();
}
