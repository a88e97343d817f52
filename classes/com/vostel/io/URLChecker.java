package com.vostel.io;

import javax.microedition.io.ConnectionNotFoundException;

/**
 * Vets a connection name before its provider opens it, through the checker
 * class that the platform registers. The checker throws
 * IllegalArgumentException for a malformed name, ConnectionNotFoundException
 * for a form the scheme does not serve and SecurityException for a target
 * the suite may not reach.
 */
public abstract class URLChecker {
    private static URLChecker instance;
    private static boolean looked;

    protected URLChecker() {
    }

    /** Checks the name and mode; without a registered checker, passes. */
    public static void check(String name, int mode) throws ConnectionNotFoundException {
        URLChecker c = checker();
        if (c != null) {
            c.checkURL(name, mode);
        }
    }

    private static synchronized URLChecker checker() {
        if (!looked) {
            looked = true;
            String className = nativeGetCheckerClassName();
            if (className != null) {
                try {
                    instance = (URLChecker) Class.forName(className).newInstance();
                } catch (Exception e) {
                    instance = null;
                }
            }
        }
        return instance;
    }

    /** Vets the whole name ("scheme:target") for the mode. */
    protected abstract void checkURL(String name, int mode) throws ConnectionNotFoundException;

    private static native String nativeGetCheckerClassName();
}
