package tests.midlet;

import com.vostel.security.DefaultPermission;

/** An application class reaching for the permission states themselves. */
public class PermAccess extends PermMidlet {
    protected void run() {
        try {
            System.out.println("setState " + DefaultPermission.setState(0, 0x201));
        } catch (Throwable e) {
            System.out.println("setState " + e.getClass().getName());
        }
    }
}
