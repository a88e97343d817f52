package com.vostel.micro;

/**
 * The platform's options: named strings that tune the class libraries,
 * answered by the platform first and else by the VM's built-in defaults.
 */
public final class SystemOption {
    private SystemOption() {
    }

    private static native String nGetOption(String key);

    /** The option's value, or null when neither the platform nor the defaults know the key. */
    public static String getOption(String key) {
        if (key == null) {
            throw new NullPointerException();
        }
        return nGetOption(key);
    }
}
