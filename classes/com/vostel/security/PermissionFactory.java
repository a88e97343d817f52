package com.vostel.security;

/**
 * The permission names of the running suite's protection domain, read once
 * a run: a permission is known by its index among them.
 */
public final class PermissionFactory {
    private static final Object lock = new Object();
    private static String[] names;

    private PermissionFactory() {
    }

    /** The index of the permission, or -1 when the domain has no such name. */
    public static int indexOf(String name) {
        if (name == null) {
            return -1;
        }
        String[] all = names();
        for (int i = 0; i < all.length; i++) {
            if (name.equals(all[i])) {
                return i;
            }
        }
        return -1;
    }

    private static String[] names() {
        synchronized (lock) {
            if (names == null) {
                nativeInitialize();
                String[] all = new String[nativeGetNumPermissions()];
                for (int i = 0; i < all.length; i++) {
                    all[i] = nativeGetPermissionName(i);
                }
                names = all;
            }
            return names;
        }
    }

    private static native void nativeInitialize();

    private static native int nativeGetNumPermissions();

    private static native String nativeGetPermissionName(int index);
}
