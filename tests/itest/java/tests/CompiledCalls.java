package tests;

/**
 * Calls between compiled code, interpreted code and natives, as compiled
 * code meets them: static, virtual, interface, super and constructor
 * chains; a method too long to compile (Interpreted.run) in the middle of
 * a chain; natives returning and throwing; chains 3,000 calls deep, plain,
 * synchronized on an object and on a class, each ended by an exception
 * that unwinds every frame (the stack grows on the way down, and every
 * monitor is free afterwards); handlers that go on calling; references
 * held across callees that allocate; two threads calling the same methods.
 * Run with a larger stack maximum: the synchronized chain's frames hold a
 * lock record each.
 */
public final class CompiledCalls {
    private static final int DEPTH = 3000;

    private int entered;

    private static int bumps;

    private CompiledCalls() {
    }

    interface Op {
        int apply(int x);
    }

    static class Base implements Op {
        final int v;

        Base(int v) {
            this.v = v + offset();
        }

        static int offset() {
            return 3;
        }

        public int apply(int x) {
            return x + v;
        }

        int value() {
            return v;
        }

        int twice() {
            return value() * 2;
        }
    }

    static class Derived extends Base {
        final Op inner;

        Derived(int v, Op inner) {
            super(v * 2);
            this.inner = inner;
        }

        public int apply(int x) {
            return inner.apply(super.apply(x)) * 3;
        }

        int value() {
            return super.value() + 100;
        }
    }

    static final class Negate implements Op {
        public int apply(int x) {
            return -x;
        }
    }

    /**
     * Too long for the compiler (its table alone takes over 6,000 bytes of
     * code): every call into it is interpreted.
     */
    static final class Interpreted {
        private Interpreted() {
        }

        static int run(Op op, int x) {
            int[] table = {
            11, 48, 85, 22, 59, 96, 33, 70, 7, 44, 81, 18, 55, 92, 29, 66, 3, 40, 77, 14, 51, 88, 25, 62, 99, 36, 73, 10, 47, 84,
            21, 58, 95, 32, 69, 6, 43, 80, 17, 54, 91, 28, 65, 2, 39, 76, 13, 50, 87, 24, 61, 98, 35, 72, 9, 46, 83, 20, 57, 94,
            31, 68, 5, 42, 79, 16, 53, 90, 27, 64, 1, 38, 75, 12, 49, 86, 23, 60, 97, 34, 71, 8, 45, 82, 19, 56, 93, 30, 67, 4,
            41, 78, 15, 52, 89, 26, 63, 0, 37, 74, 11, 48, 85, 22, 59, 96, 33, 70, 7, 44, 81, 18, 55, 92, 29, 66, 3, 40, 77, 14,
            51, 88, 25, 62, 99, 36, 73, 10, 47, 84, 21, 58, 95, 32, 69, 6, 43, 80, 17, 54, 91, 28, 65, 2, 39, 76, 13, 50, 87, 24,
            61, 98, 35, 72, 9, 46, 83, 20, 57, 94, 31, 68, 5, 42, 79, 16, 53, 90, 27, 64, 1, 38, 75, 12, 49, 86, 23, 60, 97, 34,
            71, 8, 45, 82, 19, 56, 93, 30, 67, 4, 41, 78, 15, 52, 89, 26, 63, 0, 37, 74, 11, 48, 85, 22, 59, 96, 33, 70, 7, 44,
            81, 18, 55, 92, 29, 66, 3, 40, 77, 14, 51, 88, 25, 62, 99, 36, 73, 10, 47, 84, 21, 58, 95, 32, 69, 6, 43, 80, 17, 54,
            91, 28, 65, 2, 39, 76, 13, 50, 87, 24, 61, 98, 35, 72, 9, 46, 83, 20, 57, 94, 31, 68, 5, 42, 79, 16, 53, 90, 27, 64,
            1, 38, 75, 12, 49, 86, 23, 60, 97, 34, 71, 8, 45, 82, 19, 56, 93, 30, 67, 4, 41, 78, 15, 52, 89, 26, 63, 0, 37, 74,
            11, 48, 85, 22, 59, 96, 33, 70, 7, 44, 81, 18, 55, 92, 29, 66, 3, 40, 77, 14, 51, 88, 25, 62, 99, 36, 73, 10, 47, 84,
            21, 58, 95, 32, 69, 6, 43, 80, 17, 54, 91, 28, 65, 2, 39, 76, 13, 50, 87, 24, 61, 98, 35, 72, 9, 46, 83, 20, 57, 94,
            31, 68, 5, 42, 79, 16, 53, 90, 27, 64, 1, 38, 75, 12, 49, 86, 23, 60, 97, 34, 71, 8, 45, 82, 19, 56, 93, 30, 67, 4,
            41, 78, 15, 52, 89, 26, 63, 0, 37, 74, 11, 48, 85, 22, 59, 96, 33, 70, 7, 44, 81, 18, 55, 92, 29, 66, 3, 40, 77, 14,
            51, 88, 25, 62, 99, 36, 73, 10, 47, 84, 21, 58, 95, 32, 69, 6, 43, 80, 17, 54, 91, 28, 65, 2, 39, 76, 13, 50, 87, 24,
            61, 98, 35, 72, 9, 46, 83, 20, 57, 94, 31, 68, 5, 42, 79, 16, 53, 90, 27, 64, 1, 38, 75, 12, 49, 86, 23, 60, 97, 34,
            71, 8, 45, 82, 19, 56, 93, 30, 67, 4, 41, 78, 15, 52, 89, 26, 63, 0, 37, 74, 11, 48, 85, 22, 59, 96, 33, 70, 7, 44,
            81, 18, 55, 92, 29, 66, 3, 40, 77, 14, 51, 88, 25, 62, 99, 36, 73, 10, 47, 84, 21, 58, 95, 32, 69, 6, 43, 80, 17, 54,
            91, 28, 65, 2, 39, 76, 13, 50, 87, 24, 61, 98, 35, 72, 9, 46, 83, 20, 57, 94, 31, 68, 5, 42, 79, 16, 53, 90, 27, 64,
            1, 38, 75, 12, 49, 86, 23, 60, 97, 34, 71, 8, 45, 82, 19, 56, 93, 30, 67, 4, 41, 78, 15, 52, 89, 26, 63, 0, 37, 74,
            11, 48, 85, 22, 59, 96, 33, 70, 7, 44, 81, 18, 55, 92, 29, 66, 3, 40, 77, 14, 51, 88, 25, 62, 99, 36, 73, 10, 47, 84,
            21, 58, 95, 32, 69, 6, 43, 80, 17, 54, 91, 28, 65, 2, 39, 76, 13, 50, 87, 24, 61, 98, 35, 72, 9, 46, 83, 20, 57, 94,
            31, 68, 5, 42, 79, 16, 53, 90, 27, 64, 1, 38, 75, 12, 49, 86, 23, 60, 97, 34, 71, 8, 45, 82, 19, 56, 93, 30, 67, 4,
            41, 78, 15, 52, 89, 26, 63, 0, 37, 74, 11, 48, 85, 22, 59, 96, 33, 70, 7, 44, 81, 18, 55, 92, 29, 66, 3, 40, 77, 14,
            51, 88, 25, 62, 99, 36, 73, 10, 47, 84, 21, 58, 95, 32, 69, 6, 43, 80, 17, 54, 91, 28, 65, 2, 39, 76, 13, 50, 87, 24,
            61, 98, 35, 72, 9, 46, 83, 20, 57, 94, 31, 68, 5, 42, 79, 16, 53, 90, 27, 64, 1, 38, 75, 12, 49, 86, 23, 60, 97, 34,
            71, 8, 45, 82, 19, 56, 93, 30, 67, 4, 41, 78, 15, 52, 89, 26, 63, 0, 37, 74, 11, 48, 85, 22, 59, 96, 33, 70, 7, 44,
            81, 18, 55, 92, 29, 66, 3, 40, 77, 14, 51, 88, 25, 62, 99, 36, 73, 10, 47, 84, 21, 58, 95, 32, 69, 6, 43, 80, 17, 54,
            91, 28, 65, 2, 39, 76, 13, 50, 87, 24, 61, 98, 35, 72, 9, 46, 83, 20, 57, 94, 31, 68, 5, 42, 79, 16, 53, 90, 27, 64,
            1, 38, 75, 12, 49, 86, 23, 60, 97, 34, 71, 8, 45, 82, 19, 56, 93, 30, 67, 4, 41, 78, 15, 52, 89, 26, 63, 0, 37, 74,
            };
            x = op.apply(x);
            for (int i = 0; i < table.length; i += 97) {
                x = CompiledCalls.mix(x) ^ table[i];
            }
            return op.apply(x);
        }
    }

    static int mix(int x) {
        return x * 31 + 7;
    }

    public static void main(String[] args) {
        chains();
        interpreted();
        natives();
        handlers();
        deep();
        held();
        threads();
    }

    private static void chains() {
        Op[] ops = {new Base(1), new Derived(2, new Negate()), new Negate(), new Derived(5, new Base(7))};
        for (int i = 0; i < ops.length; i++) {
            int r = ops[i].apply(10 + i);
            Line.at("apply", i);
            Out.printInt(r);
            Out.newLine();
        }
        Base b = new Derived(4, new Base(0));
        Line.i("value", b.value());
        Line.i("twice", b.twice());
        Line.i("base twice", new Base(9).twice());
        Line.l("long chain", longs(3L, 0x100000000L, 5));
    }

    private static long longs(long a, long b, int n) {
        if (n == 0) {
            return a ^ b;
        }
        return longs(b, a * 3 + b, n - 1) + n;
    }

    private static void interpreted() {
        Line.i("through interpreted", Interpreted.run(new Derived(1, new Negate()), 5));
        Line.i("interpreted twice", Interpreted.run(new Base(2), Interpreted.run(new Negate(), 1)));
    }

    private static void natives() {
        int[] from = {1, 2, 3, 4, 5};
        int[] to = new int[5];
        System.arraycopy(from, 1, to, 0, 4);
        Line.i("copied", to[0] * 1000 + to[1] * 100 + to[2] * 10 + to[3]);
        Object o = new Negate();
        Line.s("class", o.getClass().getName());
        Line.z("identity", System.identityHashCode(o) == o.hashCode());
        Line.z("thread", Thread.currentThread() != null);
        Line.i("max", Math.max(mix(2), mix(-2)));
        Line.s("text", String.valueOf(mix(3)) + "/" + String.valueOf('x'));
    }

    private static int divide(int a, int b) {
        return a / b;
    }

    private static int twoDown(int a, int b) {
        return divide(a, b) + 1;
    }

    /** The handler calls on, in the same frame. */
    private static int guarded(int x) {
        int r;
        try {
            r = twoDown(100, x);
        } catch (ArithmeticException e) {
            r = mix(x) + 1;
        }
        return r + mix(r);
    }

    private static int copyGuarded(int at) {
        int[] a = new int[3];
        try {
            System.arraycopy(a, at, a, 0, 2);
            return mix(at);
        } catch (ArrayIndexOutOfBoundsException e) {
            return -mix(at);
        }
    }

    private static int parseGuarded(String text) {
        try {
            return Integer.parseInt(text);
        } catch (NumberFormatException e) {
            return mix(text.length());
        }
    }

    private static void handlers() {
        Line.i("guarded 5", guarded(5));
        Line.i("guarded 0", guarded(0));
        Line.i("copy 1", copyGuarded(1));
        Line.i("copy 2", copyGuarded(2));
        Line.i("parse 42", parseGuarded("42"));
        Line.i("parse x", parseGuarded("x4"));
    }

    private static int plain(int d) {
        if (d == DEPTH) {
            throw new IllegalStateException("plain " + d);
        }
        return plain(d + 1) + 1;
    }

    private static int sum(int d) {
        if (d == DEPTH) {
            return d;
        }
        return sum(d + 1) + d;
    }

    private synchronized int locked(int d) {
        entered++;
        if (d == DEPTH) {
            throw new IllegalStateException("locked " + d);
        }
        return locked(d + 1) + 1;
    }

    private static synchronized int lockedStatic(int d) {
        if (d == DEPTH) {
            throw new IllegalStateException("static " + d);
        }
        return lockedStatic(d + 1) + 1;
    }

    private static String monitorState(Object lock) {
        try {
            lock.notify();
            return "held";
        } catch (IllegalMonitorStateException e) {
            return "free";
        }
    }

    /** Takes the object's monitor on a thread of its own. */
    static final class Taker extends Thread {
        private final Object lock;
        boolean took;

        Taker(Object lock) {
            this.lock = lock;
        }

        public void run() {
            synchronized (lock) {
                took = true;
            }
        }
    }

    private static boolean taken(Object lock) {
        Taker t = new Taker(lock);
        t.start();
        try {
            t.join();
        } catch (InterruptedException e) {
            return false;
        }
        return t.took;
    }

    private static void deep() {
        Line.i("sum", sum(1));
        try {
            Line.i("plain", plain(1));
        } catch (IllegalStateException e) {
            Line.s("plain", e.getMessage());
        }
        CompiledCalls lock = new CompiledCalls();
        try {
            Line.i("locked", lock.locked(1));
        } catch (IllegalStateException e) {
            Line.s("locked", e.getMessage());
        }
        Line.i("entered", lock.entered);
        Line.s("object monitor", monitorState(lock));
        Line.z("object monitor taken", taken(lock));
        try {
            Line.i("static", lockedStatic(1));
        } catch (IllegalStateException e) {
            Line.s("static", e.getMessage());
        }
        Line.s("class monitor", monitorState(CompiledCalls.class));
        Line.z("class monitor taken", taken(CompiledCalls.class));
        Line.i("sum again", sum(DEPTH - 10));
    }

    /** Allocates enough to collect now and then. */
    private static int churn(int k) {
        int s = 0;
        for (int i = 0; i < 20; i++) {
            int[] t = new int[16 + i];
            t[i] = i + k;
            s += t[i];
        }
        return s + String.valueOf(k).length();
    }

    private static void held() {
        String a = "a" + mix(1);
        Object[] keep = {a, new int[] {1, 2, 3}, new Base(6)};
        int[] arr = new int[5];
        for (int i = 0; i < arr.length; i++) {
            arr[i] = churn(i);
        }
        Base b = (Base) keep[2];
        Line.s("held", a + "," + keep.length + "," + ((int[]) keep[1])[2] + "," + arr[4] + "," + b.apply(churn(9)));
        Line.s("held strings", text(7, new StringBuffer()));
    }

    private static String text(int n, StringBuffer into) {
        if (n == 0) {
            return into.toString();
        }
        into.append(churn(n)).append(';');
        return text(n - 1, into);
    }

    private static synchronized void bump() {
        bumps++;
    }

    /** Calls the same methods as the other worker, a thread of its own. */
    static final class Worker extends Thread {
        private final int seed;
        int result;

        Worker(int seed) {
            this.seed = seed;
        }

        public void run() {
            int s = 0;
            Op op = new Derived(seed, new Negate());
            for (int i = 0; i < 300; i++) {
                s += op.apply(i) + down(seed, 30);
                bump();
                if (i % 64 == 0) {
                    Thread.yield();
                }
            }
            result = s;
        }

        private static int down(int x, int n) {
            return n == 0 ? x : down(mix(x) & 0xffff, n - 1);
        }
    }

    private static void threads() {
        Worker a = new Worker(1);
        Worker b = new Worker(2);
        a.start();
        b.start();
        try {
            a.join();
            b.join();
        } catch (InterruptedException e) {
            Line.s("join", "interrupted");
        }
        Line.i("worker 1", a.result);
        Line.i("worker 2", b.result);
        Line.i("bumps", bumps);
    }
}
