package com.vostel.security.midp20;

import com.vostel.security.SecurityManager;

/** The MIDP 2.0 security manager: the suite's declarations and trust. */
public final class SecurityManagerImpl extends SecurityManager {
    public SecurityManagerImpl() {
    }

    protected boolean isTrusted() {
        return DeclaredPermissions.isTrustedSuite();
    }

    protected boolean isDeclared(String name) {
        return DeclaredPermissions.isDeclared(name);
    }

    protected String getAppProperty(String key) {
        return nativeGetAppProperty(key);
    }

    private static native String nativeGetAppProperty(String key);
}
