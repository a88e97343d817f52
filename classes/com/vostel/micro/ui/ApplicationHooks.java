package com.vostel.micro.ui;

import javax.microedition.lcdui.Displayable;

/**
 * What the display package asks of the application package: the
 * displayable shown before an application's first request, and which
 * displayables are shown over what lies beneath them. The application
 * package installs the hooks before the display exists; only the first
 * installation counts.
 */
public abstract class ApplicationHooks {
    private static ApplicationHooks installed;

    protected ApplicationHooks() {
    }

    public static synchronized void install(ApplicationHooks hooks) {
        if (installed == null) {
            installed = hooks;
        }
    }

    /** The installed hooks, null before the installation. */
    public static synchronized ApplicationHooks get() {
        return installed;
    }

    /** The white canvas without commands shown until the application shows something. */
    public abstract Displayable nullDisplayable();

    /** False for a displayable shown over the one beneath, which it returns to (an alert). */
    public abstract boolean needsNullDisplayable(Displayable d);
}
