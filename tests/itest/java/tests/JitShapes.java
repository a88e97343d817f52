package tests;

/**
 * Methods of the shapes the dynamic compiler's listing is checked for: a
 * constant, a void method, a call whose callee left 0 result words in r2,
 * two parameters among five locals, a static synchronized method, virtual
 * and interface calls, a call on the null constant, throws with and
 * without a handler; constants added without code, divisions by constants,
 * shifts, narrow casts, compares decided at compile time, switches, the
 * math class's methods in line and a short loop. Each runs often enough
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

    static int three() {
        int a = 1;
        int b = 2;
        return a + b;
    }

    static int divideByZero() {
        int a = 7;
        int b = 0;
        return a / b;
    }

    static int quarter(int x) {
        return x / 4;
    }

    static int minusQuarter(int x) {
        return x / -4;
    }

    static int modEight(int x) {
        return x % 8;
    }

    static int seventh(int x) {
        return x / 7;
    }

    static int fiveMinus(int x) {
        return 5 - x;
    }

    static int shifts(int x, int n) {
        return (x << 33) + (x >>> 32) + (x >> n);
    }

    static int narrow() {
        int v = 200;
        return (byte) v;
    }

    static int decidedTrue() {
        int a = 3;
        int b = 5;
        if (a < b) {
            return 1;
        }
        return 2;
    }

    static int decidedFalse() {
        int a = 3;
        int b = 5;
        if (b < a) {
            return 1;
        }
        return 2;
    }

    static int zeroFirst(int x) {
        if (0 == x) {
            return 1;
        }
        return 2;
    }

    static int table(int x) {
        switch (x) {
            case 10:
                return 1;
            case 11:
                return 2;
            case 12:
                return 3;
            default:
                return 0;
        }
    }

    static int noPairs(int x) {
        switch (x) {
            default:
                return 1;
        }
    }

    static int constantKey() {
        int k = 11;
        switch (k) {
            case 10:
                return 1;
            case 11:
                return 2;
            case 12:
                return 3;
            default:
                return 0;
        }
    }

    static int maths(int x) {
        return Math.abs(x) + Math.max(3, 7);
    }

    static int sumTo(int n) {
        int s = 0;
        for (int i = 0; i < n; i++) {
            s += i;
        }
        return s;
    }

    private static int arithmetic(int i) {
        int sum = three() + quarter(i - 20) + minusQuarter(i - 20) + modEight(i - 20) + seventh(i - 20);
        sum += fiveMinus(i) + shifts(i, 33) + narrow() + decidedTrue() + decidedFalse() + zeroFirst(i % 2);
        sum += table(9 + i % 5) + noPairs(i) + constantKey() + maths(i - 20) + sumTo(i);
        try {
            sum += divideByZero();
        } catch (ArithmeticException e) {
            sum += 4;
        }
        return sum;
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
        for (int i = 0; i < 75; i++) {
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
            sum += arithmetic(i);
            Out.printInt(sum);
            Out.newLine();
            if (i >= 20) {
                pause();
            }
        }
    }
}
