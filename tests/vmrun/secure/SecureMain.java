import com.vostel.util.Secure;

/**
 * The package check from callers in several packages: each line names the
 * caller, the names given and the outcome.
 */
public class SecureMain {
    public static void main(String[] args) {
        String[][] cases = {null, {"a.b"}, {"x", "a.b"}, {"a.c"}, {"a"}, {"a.b.C"}, {"b"}, {null, "a.b"}, {}};
        for (int i = 0; i < cases.length; i++) {
            print("a.b.C", cases[i], a.b.C.check(cases[i]));
            print("a.bc.C", cases[i], a.bc.C.check(cases[i]));
        }
        print("SecureMain", null, own(null));
        print("SecureMain", new String[] {""}, own(new String[] {""}));
    }

    static String own(String[] names) {
        try {
            if (names == null) {
                Secure.checkPackage();
            } else {
                Secure.checkPackage(names);
            }
            return "passed";
        } catch (SecurityException e) {
            return "SecurityException";
        }
    }

    static void print(String caller, String[] names, String outcome) {
        StringBuffer b = new StringBuffer(caller).append(' ');
        if (names == null) {
            b.append("-");
        } else {
            b.append('[');
            for (int i = 0; i < names.length; i++) {
                b.append(i > 0 ? "," : "").append(names[i]);
            }
            b.append(']');
        }
        System.out.println(b.append(' ').append(outcome).toString());
    }
}
