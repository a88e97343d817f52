package tests;

/**
 * Methods of the shapes the dynamic compiler's listing is checked for: a
 * constant, a void method, a call whose callee left 0 result words in r2,
 * two parameters among five locals, a static synchronized method, virtual
 * and interface calls, a call on the null constant, throws with and
 * without a handler. Each runs often enough
 * for the counting compile policy to hand it over, with its pool entries
 * resolved by the interpreter by then. The policy throttles from the start
 * (two compilations at least 40 ms apart): from the 21st round on, a sleep
 * of 45 ms ends each round, so that the first method to ask in the next
 * round is compiled.
 */
public final class JitShapes {
    private JitShapes() {
    }

    interface Action {
        int act(int x);
    }

    static final class Twice implements Action {
        public int act(int x) {
            return x;
        }
    }

    static int seven() {
        return 7;
    }

    static void nothing() {
    }

    static void callsNothing() {
        nothing();
    }

    static int locals(int a, int b) {
        int c = a;
        int d = b;
        int e = c;
        c = d;
        return e;
    }

    static synchronized long syncStatic(long x) {
        return x;
    }

    static int virtualCall(Object o) {
        return o.hashCode();
    }

    static int interfaceCall(Action a, int x) {
        return a.act(x);
    }

    static int onNull() {
        Object o = null;
        return o.hashCode();
    }

    static void twoReturns() {
        try {
            callsNothing();
            return;
        } catch (RuntimeException e) {
            return;
        }
    }

    static void thrower(RuntimeException e) {
        throw e;
    }

    static int caught(Object o) {
        try {
            return o.hashCode();
        } catch (NullPointerException e) {
            return -1;
        }
    }

    private static void pause() {
        try {
            Thread.sleep(45);
        } catch (InterruptedException e) {
            Out.printInt(-1);
        }
    }

    public static void main(String[] args) {
        Object plain = new Object();
        Action twice = new Twice();
        RuntimeException boom = new RuntimeException();
        int sum = 0;
        for (int i = 0; i < 45; i++) {
            sum += seven();
            callsNothing();
            sum += locals(i, 1);
            sum += (int) syncStatic(i);
            sum += virtualCall(plain) == plain.hashCode() ? 1 : 0;
            sum += interfaceCall(twice, i);
            try {
                sum += onNull();
            } catch (NullPointerException e) {
                sum += 2;
            }
            twoReturns();
            try {
                thrower(boom);
            } catch (RuntimeException e) {
                sum += 3;
            }
            sum += caught(null);
            Out.printInt(sum);
            Out.newLine();
            if (i >= 20) {
                pause();
            }
        }
    }
}
