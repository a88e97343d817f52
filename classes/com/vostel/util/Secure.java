package com.vostel.util;

/**
 * The package check of the runtime's own classes: each form returns when
 * the package of the class that calls it is one of the runtime's, or one
 * of the names given (dotted, matching whole package names), and throws
 * SecurityException otherwise.
 */
public final class Secure {
    private Secure() {
    }

    public static native void checkPackage();

    public static native void checkPackage(String packageName);

    public static native void checkPackage(String[] packageNames);
}
