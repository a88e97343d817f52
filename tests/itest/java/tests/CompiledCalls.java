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
                20, 58, 87, 82, 44, 55, 84, 25, 77, 58, 20, 68, 44, 46, 39, 94, 50, 14, 62, 28, 61, 44, 9, 29, 81, 53, 81, 81, 91, 34,
                36, 81, 68, 67, 35, 80, 32, 44, 61, 19, 54, 49, 92, 7, 68, 74, 60, 85, 39, 55, 70, 77, 90, 22, 66, 63, 27, 45, 53, 46,
                42, 50, 20, 36, 42, 25, 46, 51, 6, 16, 23, 96, 43, 90, 5, 56, 46, 56, 5, 18, 87, 81, 26, 43, 25, 19, 45, 69, 21, 65,
                81, 65, 73, 56, 80, 96, 81, 4, 60, 37, 47, 1, 16, 76, 63, 10, 4, 35, 50, 64, 93, 71, 99, 83, 24, 32, 23, 28, 13, 69,
                29, 11, 51, 39, 45, 40, 48, 66, 25, 88, 57, 76, 29, 20, 35, 51, 34, 84, 7, 88, 33, 2, 2, 6, 49, 70, 65, 74, 67, 37,
                4, 25, 25, 0, 86, 54, 72, 53, 80, 20, 15, 8, 92, 54, 7, 64, 7, 86, 45, 2, 79, 84, 2, 1, 67, 82, 81, 98, 93, 84,
                54, 1, 68, 4, 45, 60, 54, 24, 86, 45, 91, 40, 30, 42, 67, 53, 54, 51, 50, 16, 84, 98, 92, 42, 46, 94, 84, 32, 70, 34,
                64, 70, 98, 37, 23, 11, 96, 34, 98, 12, 2, 25, 23, 45, 11, 15, 57, 73, 94, 62, 74, 85, 5, 20, 62, 38, 40, 73, 72, 62,
                60, 27, 7, 24, 67, 25, 75, 24, 19, 79, 72, 6, 52, 72, 79, 59, 37, 34, 77, 32, 1, 77, 84, 69, 3, 2, 45, 72, 9, 61,
                49, 82, 64, 73, 28, 99, 76, 9, 89, 25, 21, 31, 70, 82, 89, 56, 50, 78, 52, 49, 57, 12, 69, 3, 9, 56, 67, 50, 9, 28,
                28, 47, 86, 6, 61, 80, 8, 97, 61, 28, 94, 69, 10, 37, 34, 37, 80, 46, 58, 70, 73, 93, 67, 75, 42, 50, 3, 2, 23, 88,
                98, 19, 93, 47, 82, 92, 32, 3, 38, 80, 43, 55, 72, 16, 31, 30, 10, 25, 78, 10, 81, 44, 80, 77, 84, 11, 47, 15, 83, 4,
                35, 86, 64, 71, 81, 44, 98, 64, 92, 47, 88, 27, 89, 26, 4, 62, 95, 54, 87, 88, 54, 75, 93, 43, 20, 30, 1, 95, 64, 69,
                57, 61, 94, 62, 35, 6, 23, 84, 19, 84, 90, 91, 1, 79, 24, 68, 58, 12, 47, 96, 2, 53, 96, 70, 56, 19, 77, 24, 12, 60,
                90, 6, 57, 13, 32, 13, 51, 32, 32, 36, 87, 26, 77, 36, 61, 58, 51, 46, 34, 8, 34, 29, 61, 76, 77, 82, 63, 92, 4, 11,
                26, 56, 73, 87, 43, 4, 78, 82, 23, 43, 39, 79, 75, 28, 69, 22, 99, 14, 63, 51, 84, 96, 36, 5, 17, 62, 89, 1, 62, 26,
                84, 26, 27, 61, 11, 3, 35, 19, 31, 26, 77, 24, 29, 43, 11, 40, 23, 41, 53, 81, 30, 5, 60, 63, 70, 52, 66, 73, 70, 9,
                65, 18, 37, 14, 75, 38, 23, 39, 45, 76, 56, 85, 11, 84, 33, 97, 87, 13, 22, 96, 69, 53, 83, 94, 70, 33, 52, 17, 44, 27,
                15, 86, 72, 74, 84, 70, 6, 71, 74, 15, 77, 5, 20, 11, 35, 50, 35, 0, 15, 4, 55, 4, 73, 73, 96, 67, 13, 34, 65, 57,
                99, 31, 34, 46, 79, 4, 49, 68, 64, 36, 18, 11, 62, 69, 92, 31, 67, 38, 8, 82, 71, 7, 45, 29, 95, 46, 29, 35, 51, 3,
                93, 43, 55, 45, 55, 27, 74, 56, 19, 62, 37, 62, 59, 70, 22, 40, 7, 94, 1, 88, 36, 29, 23, 60, 49, 82, 49, 26, 95, 43,
                3, 11, 25, 29, 8, 86, 22, 2, 5, 16, 18, 20, 89, 31, 16, 1, 76, 94, 1, 91, 7, 61, 57, 61, 31, 66, 90, 88, 49, 95,
                25, 63, 48, 38, 80, 45, 1, 92, 0, 38, 8, 45, 39, 24, 92, 53, 93, 76, 95, 12, 79, 28, 98, 39, 94, 64, 79, 5, 28, 51,
                24, 84, 32, 66, 92, 32, 46, 71, 52, 25, 37, 0, 19, 4, 41, 0, 97, 55, 51, 30, 85, 13, 12, 22, 30, 60, 20, 16, 15, 93,
                88, 90, 46, 49, 47, 17, 65, 17, 80, 32, 88, 32, 64, 84, 61, 32, 49, 24, 62, 85, 93, 60, 4, 21, 9, 8, 3, 51, 26, 61,
                74, 19, 34, 70, 27, 70, 86, 16, 25, 54, 6, 68, 12, 17, 65, 82, 88, 69, 94, 86, 21, 52, 80, 98, 5, 0, 41, 64, 89, 60,
                53, 73, 58, 9, 24, 3, 23, 44, 86, 55, 54, 73, 47, 99, 38, 72, 41, 81, 7, 27, 36, 52, 52, 46, 19, 99, 5, 18, 53, 83,
                72, 24, 95, 90, 53, 29, 25, 48, 34, 62, 30, 57, 29, 48, 95, 25, 52, 82, 75, 70, 89, 58, 40, 75, 9, 53, 7, 88, 38, 15,
                52, 41, 48, 33, 64, 44, 45, 50, 30, 10, 0, 63, 87, 11, 18, 54, 79, 57, 20, 77, 40, 64, 31, 87, 38, 46, 54, 8, 87, 85,
                37, 72, 83, 54, 17, 5, 18, 69, 8, 16, 73, 9, 73, 17, 45, 69, 49, 40, 58, 91, 16, 55, 87, 9, 22, 41, 93, 78, 25, 71,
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
