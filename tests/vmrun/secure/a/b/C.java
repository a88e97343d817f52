package a.b;

import com.vostel.util.Secure;

public class C {
    /** The check of this class's package: no names, one name or several. */
    public static String check(String[] names) {
        try {
            if (names == null) {
                Secure.checkPackage();
            } else if (names.length == 1) {
                Secure.checkPackage(names[0]);
            } else if (names.length == 0) {
                Secure.checkPackage((String[]) null);
            } else {
                Secure.checkPackage(names);
            }
            return "passed";
        } catch (SecurityException e) {
            return "SecurityException";
        }
    }
}
