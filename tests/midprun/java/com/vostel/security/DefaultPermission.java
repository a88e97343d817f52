package com.vostel.security;

/**
 * What an application class sees when it is compiled against a public
 * setter of the permission states; the suites leave this class out, so
 * the system's own class is the one linked at run time.
 */
public class DefaultPermission {
    public static int setState(int index, int state) {
        return -1;
    }
}
