package tests;

/**
 * The arithmetic the dynamic compiler folds or emits in line, printed so
 * that every run (interpreted, compiled, compiled at first call) must print
 * HotSpot's output: int and long shifts by constant and variable counts
 * past the word size, division and remainder by every small constant, by
 * powers of two up to MIN_VALUE and by zero, MIN_VALUE / -1, lcmp into
 * each conditional branch, float and double conversions at NaN, the
 * infinities and saturation, narrow casts, a narrow static written twice,
 * negative and huge array lengths, failed stores, casts and instanceof,
 * monitors left by exceptions inside loops, large switches, and what one
 * path into a join or a handler knew of a value (null, not null, an array's
 * length) while another path brings a value it does not hold for.
 */
public final class JitArith {
    private static byte narrow;
    private static final int[] COUNTS = {0, 1, 31, 32, 33, 63, 64, -1};
    private static final int[] VALUES = {0, 1, -1, 7, -7, -6, 6, 100, -100, 0x7fffffff, 0x80000000, 12345678};

    private JitArith() {
    }

    static int shl0(int x) { return x << 0; }
    static int shl1(int x) { return x << 1; }
    static int shl31(int x) { return x << 31; }
    static int shl32(int x) { return x << 32; }
    static int shl33(int x) { return x << 33; }
    static int shr33(int x) { return x >> 33; }
    static int ushr32(int x) { return x >>> 32; }
    static int ushrM1(int x) { return x >>> -1; }
    static long lshl33(long x) { return x << 33; }
    static long lshr1(long x) { return x >> 1; }
    static long lushr63(long x) { return x >>> 63; }
    static long lshl64(long x) { return x << 64; }
    static long lshrM1(long x) { return x >> -1; }

    private static void shifts() {
        for (int i = 0; i < VALUES.length; i++) {
            int x = VALUES[i];
            Line.i("shl", shl0(x) ^ shl1(x) ^ shl31(x) ^ shl32(x) ^ shl33(x) ^ shr33(x) ^ ushr32(x) ^ ushrM1(x));
            long y = ((long) x << 17) ^ x;
            Line.l("lshl", lshl33(y) ^ lshr1(y) ^ lushr63(y) ^ lshl64(y) ^ lshrM1(y));
            for (int k = 0; k < COUNTS.length; k++) {
                int n = COUNTS[k];
                Line.i("var", (x << n) ^ (x >> n) ^ (x >>> n));
                Line.l("lvar", (y << n) ^ (y >> n) ^ (y >>> n));
            }
        }
    }

    static int div(int x, int d) {
        switch (d) {
            case -9: return x / -9 + x % -9;
            case -8: return x / -8 + x % -8;
            case -7: return x / -7 + x % -7;
            case -6: return x / -6 + x % -6;
            case -5: return x / -5 + x % -5;
            case -4: return x / -4 + x % -4;
            case -3: return x / -3 + x % -3;
            case -2: return x / -2 + x % -2;
            case -1: return x / -1 + x % -1;
            case 1: return x / 1 + x % 1;
            case 2: return x / 2 + x % 2;
            case 3: return x / 3 + x % 3;
            case 4: return x / 4 + x % 4;
            case 5: return x / 5 + x % 5;
            case 6: return x / 6 + x % 6;
            case 7: return x / 7 + x % 7;
            case 8: return x / 8 + x % 8;
            case 9: return x / 9 + x % 9;
            case 1024: return x / 1024 + x % 1024;
            case 0x40000000: return x / 0x40000000 + x % 0x40000000;
            case 0x80000000: return x / 0x80000000 + x % 0x80000000;
            default: return x / d + x % d;
        }
    }

    private static void divisions() {
        int[] divisors = {-9, -8, -7, -6, -5, -4, -3, -2, -1, 1, 2, 3, 4, 5, 6, 7, 8, 9, 1024, 0x40000000,
            0x80000000, 11};
        for (int i = 0; i < VALUES.length; i++) {
            for (int k = 0; k < divisors.length; k++) {
                Line.i("div", div(VALUES[i], divisors[k]));
            }
        }
        Line.i("seventh", -7 / 7);
        int m7 = -7;
        int m6 = -6;
        Line.i("seventh", m7 / 7 + 10 * (m6 / 7));
        int min = 0x80000000;
        int minusOne = -1;
        Line.i("minover", min / minusOne);
        Line.i("minrem", min % minusOne);
        try {
            Line.i("zero", min / (minusOne + 1));
        } catch (ArithmeticException e) {
            Line.s("zero", "caught");
        }
        long big = 0x8000000000000000L;
        long zero = 0;
        Line.l("lminover", big / -1L);
        try {
            Line.l("lzero", big / zero);
        } catch (ArithmeticException e) {
            Line.s("lzero", "caught");
        }
        try {
            Line.l("lzerorem", big % zero);
        } catch (ArithmeticException e) {
            Line.s("lzerorem", "caught");
        }
    }

    private static void compares() {
        long[] longs = {0, 1, -1, 0x100000000L, -0x100000000L, 0x7fffffffffffffffL, 0x8000000000000000L};
        for (int i = 0; i < longs.length; i++) {
            for (int k = 0; k < longs.length; k++) {
                long a = longs[i];
                long b = longs[k];
                int mask = 0;
                if (a == b) mask |= 1;
                if (a != b) mask |= 2;
                if (a < b) mask |= 4;
                if (a >= b) mask |= 8;
                if (a > b) mask |= 16;
                if (a <= b) mask |= 32;
                if (a < 0) mask |= 64;
                if (0 > b) mask |= 128;
                Line.i("lcmp", mask);
            }
        }
    }

    private static void conversions() {
        float[] floats = {Float.NaN, Float.POSITIVE_INFINITY, Float.NEGATIVE_INFINITY, 1e10f, -1e10f, 2.5f, -2.5f};
        for (int i = 0; i < floats.length; i++) {
            float f = floats[i];
            Line.i("f2i", (int) f);
            Line.l("f2l", (long) f);
            Line.d("f2d", f);
            double d = f * 1e20;
            Line.i("d2i", (int) d);
            Line.l("d2l", (long) d);
            Line.f("d2f", (float) d);
        }
        int v = 200;
        Line.i("i2b", (byte) v);
        Line.i("i2c", (char) -1);
        int w = -1;
        Line.i("i2c", (char) w);
        Line.i("i2s", (short) 0x12348765);
        narrow = -1;
        narrow = 1;
        Line.i("narrow", narrow);
    }

    private static void arrays() {
        int[] lengths = {-1, 0x7fffffff};
        for (int i = 0; i < lengths.length; i++) {
            try {
                int[] a = new int[lengths[i]];
                Line.i("length", a.length);
            } catch (NegativeArraySizeException e) {
                Line.s("length", "negative");
            } catch (OutOfMemoryError e) {
                Line.s("length", "memory");
            }
        }
        try {
            Object[] strings = new String[1];
            strings[0] = new Object();
        } catch (ArrayStoreException e) {
            Line.s("store", "caught");
        }
        Object o = new Object();
        try {
            String s = (String) o;
            Line.s("cast", s);
        } catch (ClassCastException e) {
            Line.s("cast", "caught");
        }
        Line.z("instanceof", o instanceof String);
        Line.z("instanceof", "x" instanceof Object);
        int[] a = new int[3];
        try {
            a[-1] = 1;
        } catch (ArrayIndexOutOfBoundsException e) {
            Line.s("index", "caught");
        }
    }

    private static void monitors() {
        Object lock = new Object();
        int count = 0;
        for (int i = 0; i < 20; i++) {
            try {
                synchronized (lock) {
                    count++;
                    if (i % 3 == 0) {
                        throw new IllegalStateException();
                    }
                }
            } catch (IllegalStateException e) {
                count += 100;
            }
        }
        Line.i("monitors", count);
    }

    static final class Node {
        final int key;
        Node next;

        Node(int key, Node next) {
            this.key = key;
            this.next = next;
        }

        int tag() {
            return 5;
        }
    }

    // prev starts as the null constant; the loop's join also takes it non-null.
    static Node unlink(Node head, int key) {
        for (Node e = head, prev = null; e != null; prev = e, e = e.next) {
            if (e.key == key) {
                if (prev == null) {
                    return e.next;
                }
                prev.next = e.next;
                return head;
            }
        }
        return head;
    }

    // The path that falls through reaches the join first with the longer array.
    static int lengthJoin(boolean longer) {
        int[] a = new int[1];
        if (longer) {
            a = new int[10];
        }
        try {
            a[5] = 7;
            return a[5];
        } catch (ArrayIndexOutOfBoundsException e) {
            return -1;
        }
    }

    // A call of a final method that reads no field: only its call site's
    // check raises the exception for a null receiver.
    static int nonNullJoin(boolean set) {
        Node n = null;
        if (set) {
            n = new Node(1, null);
        }
        try {
            return n.tag();
        } catch (NullPointerException e) {
            return -1;
        }
    }

    static int nullJoin(boolean clear) {
        String s = "text";
        if (clear) {
            s = null;
        }
        try {
            return s.length();
        } catch (NullPointerException e) {
            return -1;
        }
    }

    // Both failed index checks enter the one handler, the first with n
    // null, the second with n a new node.
    static int handlerFacts(int first, int second) {
        int[] a = new int[1];
        Node n = null;
        try {
            a[first] = 1;
            n = new Node(0, null);
            a[second] = 1;
            return 0;
        } catch (ArrayIndexOutOfBoundsException e) {
            try {
                return n.tag();
            } catch (NullPointerException x) {
                return -1;
            }
        }
    }

    private static void joins() {
        Node list = null;
        for (int k = 0; k < 5; k++) {
            list = new Node(k, list);
        }
        Line.i("lengthJoin", lengthJoin(true) * 10 + lengthJoin(false));
        Line.i("nonNullJoin", nonNullJoin(true) * 10 + nonNullJoin(false));
        Line.i("nullJoin", nullJoin(false) * 10 + nullJoin(true));
        Line.i("handler", handlerFacts(5, 0) * 100 + handlerFacts(0, 5) * 10 + handlerFacts(0, 0));
        list = unlink(list, 2);
        list = unlink(list, 4);
        list = unlink(list, 9);
        for (Node e = list; e != null; e = e.next) {
            Line.i("unlinked", e.key);
        }
    }

    static int bigSwitch(int k) {
        switch (k) {
            case 0: return 10;
            case 1: return 11;
            case 2: return 12;
            case 3: return 13;
            case 5: return 15;
            case 8: return 18;
            case 13: return 23;
            case 21: return 31;
            case 34: return 44;
            case 55: return 65;
            case 89: return 99;
            case 1000: return 1;
            case -1000: return 2;
            default: return -1;
        }
    }

    public static void main(String[] args) {
        for (int round = 0; round < 3; round++) {
            shifts();
            divisions();
            compares();
            conversions();
            arrays();
            monitors();
            joins();
            for (int k = -1001; k < 1001; k += 7) {
                Line.i("switch", bigSwitch(k) + bigSwitch(k + 1));
            }
        }
    }
}
