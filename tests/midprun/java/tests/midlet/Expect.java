package tests.midlet;

/**
 * The check line of the test MIDlets: runs a step and prints "what: no
 * exception" or "what: " the exception's simple class name and, when it
 * has one, its message in quotes.
 */
final class Expect {
    private Expect() {
    }

    static void expect(String what, Runnable r) {
        try {
            r.run();
            System.out.println(what + ": no exception");
        } catch (Throwable t) {
            String n = t.getClass().getName();
            String m = t.getMessage();
            System.out.println(what + ": " + n.substring(n.lastIndexOf('.') + 1) + (m != null ? " \"" + m + "\"" : ""));
        }
    }
}
