package tests;

/**
 * Loads that the VM fuses with what follows them (locals 4 and above, so
 * that javac writes the loads with an operand): iload before an array load
 * of every kind, iload before an array-length loop test, aload before a
 * getfield of every field type (with a dup between them too, and a dmul
 * after a double field), dload before double arithmetic, two dloads before
 * it, an iload with a dup2 before an array load, and the double arithmetic
 * after them ending in a putfield or a dastore, a dload before an aload
 * and a getfield of a double or an aload, an iload and a daload, and
 * those sequences inside a chain of double arithmetic; a getfield of a
 * double (after an array load) and Math.sqrt's root before double
 * arithmetic, which goes on in the same chain; a getfield of a double
 * before another object's double field or an array's double element and
 * arithmetic. Each sequence also meets a null reference, an index out of
 * range and a handler, where the plain instructions must throw as they
 * would unfused, after the effects before them (kept in `seen`).
 * Then an iload before a comparison with another local (either form),
 * plus or less a constant or not, of every condition and at the ends of
 * the int range, also as a counted loop's test; an iload, a constant
 * and an add or subtract before an int, float or reference array load,
 * with nulls and indexes out of range; and an iload, bipush or sipush
 * before each int arithmetic that cannot throw, shifts by counts past 31
 * among them, and before a division that throws; and the updates of a
 * double element through an array in a local above 3.
 */
public final class FusedLoads {
    int i = 7;
    float f = 1.5f;
    long l = -3L;
    double d = 2.25;
    byte b = -4;
    short s = -300;
    char c = 'q';
    boolean z = true;
    Object o = "o";

    static int sumInts(int[] a, int[] unused1, int[] unused2, int from) {
        int sum = 0;
        for (int k = from; k < a.length; k++) sum += a[k];
        return sum;
    }

    static String elements(Object[] objects, byte[] bytes, char[] chars, short[] shorts, int at) {
        int[] ints = {1, -2, 3};
        float[] floats = {0.5f, -0.25f, 8f};
        StringBuffer out = new StringBuffer();
        out.append(ints[at]).append(' ').append(floats[at]).append(' ').append(objects[at]).append(' ');
        out.append(bytes[at]).append(' ').append((int) chars[at]).append(' ').append(shorts[at]);
        return out.toString();
    }

    static String fields(FusedLoads first, FusedLoads second, FusedLoads third, FusedLoads fourth, FusedLoads p) {
        return p.i + " " + p.f + " " + p.l + " " + p.d + " " + p.b + " " + p.s + " " + p.c + " " + p.z + " " + p.o;
    }

    static double scaled(FusedLoads unused1, FusedLoads unused2, FusedLoads unused3, double k, FusedLoads p) {
        return p.d * k + p.l + p.i * p.f;
    }

    static double bump(FusedLoads unused1, FusedLoads unused2, FusedLoads unused3, double k, FusedLoads p) {
        double x = k;
        double y = k + 1;
        p.d += k;
        p.d -= x * y;
        p.d += y / x;
        p.i += 2;
        p.l -= 1;
        p.f *= 2;
        p.o = p.o + "!";
        return x * p.d + k / x - x * k + (x - k) + p.l * x - x + x;
    }

    static int countTo(int unused1, int unused2, int unused3, int[] a, int k) {
        int n = 0;
        while (k < a.length) {
            n += a[k];
            k++;
        }
        return n;
    }

    static double[] seen;

    static String chain(double[] a, double[] b, FusedLoads q, int unused, double k, double m, double x, int j) {
        seen = a;
        a[j] -= k * b[j];
        q.d = x - k * m;
        a[j + 1] = x + k * m * x;
        return a[j] + " " + q.d + " " + a[j + 1];
    }

    static String paired(double[] a, FusedLoads unused1, int unused2, int unused3, double k, FusedLoads q,
                         double[] b, int j, double x) {
        seen = b;
        double r = k * q.d;
        b[j] -= k * b[j];
        q.d = x - k * a[j];
        double s = x * k * x + k * q.d;
        double t = x / q.d - k / b[j];
        return r + " " + b[j] + " " + q.d + " " + s + " " + t;
    }

    static String roots(FusedLoads[] ps, double dt, int j, FusedLoads q, double[] out) {
        seen = out;
        ps[j].d += dt * ps[j].d;
        out[0] = q.d - dt * ps[j].d;
        double r = dt * dt * Math.sqrt(q.d) / q.d;
        out[1] = dt * Math.sqrt(dt * dt) + r;
        q.d = Math.sqrt(r);
        double t = Math.sqrt(dt) - 1;
        out[j + 2] = Math.sqrt(q.d + 1) * 2;
        return ps[j].d + " " + r + " " + q.d + " " + t;
    }

    static String counters(int[] c, long[] ls, int unused2, int unused3, int j) {
        c[j] += 3;
        return c[j] + " " + ls[j];
    }

    static FusedLoads withD(double d) {
        FusedLoads p = new FusedLoads();
        p.d = d;
        return p;
    }

    static String differences(Object u0, Object u1, Object u2, Object u3, FusedLoads p, FusedLoads q,
                              double[] a, int j) {
        seen = a;
        double dx = p.d - q.d;
        double dy = p.d * q.d + p.d / q.d;
        a[j] = p.d - a[j];
        q.d = p.d + q.d;
        a[j] = q.d * a[j] - p.d;
        return dx + " " + dy + " " + a[j] + " " + q.d;
    }

    static String trail() {
        if (seen == null) return "";
        String out = "";
        for (int k = 0; k < seen.length; k++) out += " " + seen[k];
        return out;
    }

    static String attempt(int which) {
        int[] ints = {5, 6};
        seen = null;
        try {
            switch (which) {
                case 0: return "sum " + sumInts(ints, null, null, 0);
                case 1: return "sum " + sumInts(null, null, null, 0);
                case 2: return "sum " + sumInts(ints, null, null, 5);
                case 3: return elements(new Object[] {"x", "y", "z"}, new byte[] {-1, 2, -128},
                                        new char[] {'a', 0xffff, 'c'}, new short[] {-32768, 7, 9}, 1);
                case 4: return elements(new Object[] {"x"}, new byte[] {1}, new char[] {'a'}, new short[] {1}, 3);
                case 5: return elements(new Object[] {"x"}, new byte[] {1}, new char[] {'a'}, new short[] {1}, -1);
                case 6: return elements(null, null, null, null, 0);
                case 7: return elements(new Object[] {"x", "y", "z"}, null, null, null, 2);
                case 8: return elements(new Object[] {"x", "y", "z"}, new byte[3], null, null, 2);
                case 9: return fields(null, null, null, null, new FusedLoads());
                case 10: return fields(null, null, null, null, null);
                case 11: return "scaled " + scaled(null, null, null, 3.0, new FusedLoads());
                case 12: return "scaled " + scaled(null, null, null, 3.0, null);
                case 13: return "count " + countTo(0, 0, 0, ints, 0);
                case 14: return "count " + countTo(0, 0, 0, null, 0);
                case 15: return "count " + countTo(0, 0, 0, ints, -1);
                case 17: {
                    FusedLoads p = new FusedLoads();
                    double r = bump(null, null, null, 0.5, p);
                    return "bump " + r + " " + fields(null, null, null, null, p);
                }
                case 18: return "bump " + bump(null, null, null, 0.5, null);
                case 19: return "bump " + bump(null, null, null, 0.0 / 0.0, new FusedLoads());
                case 16: return "count " + countTo(0, 0, 0, ints, 9);
                case 20: return "chain " + chain(new double[] {1, 2, 3}, new double[] {4, 5}, new FusedLoads(), 0,
                                                 0.5, 3.0, 10.0, 1);
                case 21: return "chain " + chain(new double[] {1, 2, 3}, new double[] {4, 5}, new FusedLoads(), 0,
                                                 0.5, 3.0, 10.0, 3);
                case 22: return "chain " + chain(null, new double[] {4, 5}, new FusedLoads(), 0, 0.5, 3.0, 10.0, 1);
                case 23: return "chain " + chain(new double[] {1, 2, 3}, new double[] {4}, new FusedLoads(), 0,
                                                 0.5, 3.0, 10.0, 1);
                case 24: return "chain " + chain(new double[] {1, 2, 3}, new double[] {4, 5}, null, 0,
                                                 0.5, 3.0, 10.0, 1);
                case 25: return "chain " + chain(new double[] {1, 2}, new double[] {4, 5}, new FusedLoads(), 0,
                                                 0.5, 3.0, 10.0, 1);
                case 26: return "chain " + chain(new double[] {1, 2, 3}, new double[] {4, 5}, new FusedLoads(), 0,
                                                 0.0 / 0.0, 1.0 / 0.0, -0.0, 0);
                case 27: return "counters " + counters(new int[] {1, 2}, new long[] {-7L, 1L << 40}, 0, 0, 1);
                case 28: return "counters " + counters(new int[] {1, 2}, new long[] {-7L, 1L << 40}, 0, 0, 2);
                case 29: return "counters " + counters(new int[] {1, 2}, null, 0, 0, 1);
                case 30: return "paired " + paired(new double[] {1, 2, 3}, null, 0, 0, 0.5, new FusedLoads(),
                                                   new double[] {4, 5, 6}, 1, 10.0);
                case 31: return "paired " + paired(new double[] {1, 2, 3}, null, 0, 0, 0.5, null,
                                                   new double[] {4, 5, 6}, 1, 10.0);
                case 32: return "paired " + paired(new double[] {1, 2, 3}, null, 0, 0, 0.5, new FusedLoads(),
                                                   null, 1, 10.0);
                case 33: return "paired " + paired(new double[] {1, 2, 3}, null, 0, 0, 0.5, new FusedLoads(),
                                                   new double[] {4, 5, 6}, 3, 10.0);
                case 34: return "paired " + paired(new double[] {1}, null, 0, 0, 0.5, new FusedLoads(),
                                                   new double[] {4, 5, 6}, 1, 10.0);
                case 35: return "paired " + paired(null, null, 0, 0, 0.5, new FusedLoads(),
                                                   new double[] {4, 5, 6}, 1, 10.0);
                case 36: return "paired " + paired(new double[] {1, 2, 3}, null, 0, 0, 0.0 / 0.0, new FusedLoads(),
                                                   new double[] {4, 5, 6}, 2, -1.0 / 0.0);
                case 37: return "roots " + roots(new FusedLoads[] {null, new FusedLoads()}, 0.5, 1, new FusedLoads(),
                                                 new double[4]);
                case 38: return "roots " + roots(new FusedLoads[] {null, new FusedLoads()}, 0.5, 0, new FusedLoads(),
                                                 new double[4]);
                case 39: return "roots " + roots(new FusedLoads[] {new FusedLoads()}, 0.5, 0, null, new double[4]);
                case 40: return "roots " + roots(new FusedLoads[] {new FusedLoads()}, 0.5, 0, new FusedLoads(), null);
                case 41: return "roots " + roots(new FusedLoads[] {null, new FusedLoads()}, 0.5, 1, new FusedLoads(),
                                                 new double[3]);
                case 42: return "roots " + roots(new FusedLoads[] {new FusedLoads()}, -2.0, 0, new FusedLoads(),
                                                 new double[2]);
                case 43: return "roots " + roots(new FusedLoads[] {new FusedLoads()}, -0.0, 0, new FusedLoads(),
                                                 new double[2]);
                case 44: return "roots " + roots(new FusedLoads[] {new FusedLoads()}, 0.0 / 0.0, 0, new FusedLoads(),
                                                 new double[2]);
                case 45: return "differences " + differences(null, null, null, null, withD(3.5), withD(-1.25),
                                                             new double[] {1, 2}, 1);
                case 46: return "differences " + differences(null, null, null, null, withD(3.5), null,
                                                             new double[] {1, 2}, 1);
                case 47: return "differences " + differences(null, null, null, null, null, withD(-1.25),
                                                             new double[] {1, 2}, 1);
                case 48: return "differences " + differences(null, null, null, null, withD(3.5), withD(-1.25),
                                                             null, 1);
                case 49: return "differences " + differences(null, null, null, null, withD(3.5), withD(-1.25),
                                                             new double[] {1, 2}, 2);
                case 50: return "differences " + differences(null, null, null, null, withD(0.0 / 0.0), withD(0.0),
                                                             new double[] {1, 2}, 0);
                case 51: return "differences " + differences(null, null, null, null, withD(1.0 / 0.0),
                                                             withD(-1.0 / 0.0), new double[] {-0.0}, 0);
                default: return "none";
            }
        } catch (NullPointerException e) {
            return "null" + trail();
        } catch (ArrayIndexOutOfBoundsException e) {
            return "index" + trail();
        }
    }

    static String compares(int u0, int right1, int u2, int u3, int a, int b) {
        String out = "";
        if (a == b) out += " eq";
        if (a != b) out += " ne";
        if (a < b) out += " lt";
        if (a >= b) out += " ge";
        if (a > b) out += " gt";
        if (a <= b) out += " le";
        if (a < right1) out += " lt1";
        if (a >= right1) out += " ge1";
        if (a < b - 1) out += " lt-1";
        if (a > b + 5) out += " gt+5";
        if (a == b - -1) out += " eq+1";
        if (a <= right1 + 2) out += " le1+2";
        int n = 0;
        for (int k = a; k < b - 1 && n < 5; k++) n++;
        for (int k = b; k >= a && n < 9; k--) n++;
        return out + " " + n;
    }

    static String log;

    static String neighbours(int[] ints, float[] floats, Object[] objects, int u3, int j) {
        log = "";
        log += ints[j - 1] + " ";
        log += ints[j + 1] + " ";
        log += floats[j + 2] + " ";
        log += objects[j - -1] + " ";
        log += ints[j + 5];
        return log;
    }

    static String arith(int u0, int u1, int u2, int u3, int x, int y) {
        log = "";
        log += (x + y) + " " + (x - y) + " " + (x * y) + " " + (x & y) + " " + (x | y) + " " + (x ^ y);
        log += " " + (x << y) + " " + (x >> y) + " " + (x >>> y);
        log += " " + (x * 31) + " " + (x + 100) + " " + (x - -128) + " " + (x & 0x7f) + " " + (x | 64)
                + " " + (x ^ -1) + " " + (x << 33) + " " + (x >> 40) + " " + (x >>> 127);
        log += " " + (x & 0xfff) + " " + (x * -300) + " " + (x + 32767) + " " + (x - -32768) + " " + (x | 0x100)
                + " " + (x ^ 1000) + " " + (x << 200) + " " + (x >> 1000) + " " + (x >>> -200);
        log += " " + (x / 7) + " " + (x % 300) + " " + (x / y);
        return log;
    }

    static String update(int u0, int u1, int u2, int u3, double[] a, int j, double k, double[] b) {
        seen = a;
        a[j] -= k * b[j];
        a[j] *= k;
        a[j] /= b[j] - k;
        return a[j] + " " + b[j];
    }

    static String attemptMore(int which) {
        log = "";
        seen = null;
        try {
            switch (which) {
                case 0: return compares(0, 2, 0, 0, 1, 2);
                case 1: return compares(0, 2, 0, 0, 2, 2);
                case 2: return compares(0, 2, 0, 0, 3, 2);
                case 3: return compares(0, 0x7fffffff, 0, 0, 0x80000000, 0x7fffffff);
                case 4: return compares(0, 0x80000000, 0, 0, 0x7fffffff, 0x80000000);
                case 5: return compares(0, 0, 0, 0, 0x80000000, 0x80000000);
                case 6: return compares(0, -1, 0, 0, 0x7fffffff, 0x7ffffffe);
                case 7: return compares(0, 5, 0, 0, -3, 3);
                case 8: return neighbours(new int[] {1, 2, 3, 4, 5, 6, 7}, new float[] {0.5f, 1.5f, 2.5f, 3.5f},
                                          new Object[] {"a", "b", "c"}, 0, 1);
                case 9: return neighbours(new int[] {1, 2, 3}, new float[4], new Object[3], 0, 0);
                case 10: return neighbours(new int[] {1, 2, 3}, new float[4], new Object[3], 0, 2);
                case 11: return neighbours(new int[] {1, 2, 3}, new float[3], new Object[3], 0, 1);
                case 12: return neighbours(new int[] {1, 2, 3}, new float[4], new Object[2], 0, 1);
                case 13: return neighbours(new int[] {1, 2, 3}, new float[4], new Object[3], 0, 1);
                case 14: return neighbours(null, new float[4], new Object[3], 0, 1);
                case 15: return neighbours(new int[] {1, 2, 3}, null, new Object[3], 0, 1);
                case 16: return neighbours(new int[] {1, 2, 3}, new float[4], null, 0, 1);
                case 17: return neighbours(new int[] {1, 2, 3}, new float[4], new Object[3], 0, 0x80000000);
                case 18: return arith(0, 0, 0, 0, 7, 3);
                case 19: return arith(0, 0, 0, 0, 0x80000000, -1);
                case 20: return arith(0, 0, 0, 0, 0x7fffffff, 33);
                case 21: return arith(0, 0, 0, 0, -5, 31);
                case 22: return arith(0, 0, 0, 0, 0x12345678, 0);
                case 23: return update(0, 0, 0, 0, new double[] {1, 2, 3}, 1, 0.5, new double[] {4, 5, 6});
                case 24: return update(0, 0, 0, 0, null, 1, 0.5, new double[] {4, 5, 6});
                case 25: return update(0, 0, 0, 0, new double[] {1, 2, 3}, 3, 0.5, new double[] {4, 5, 6, 7});
                case 26: return update(0, 0, 0, 0, new double[] {1, 2, 3}, 1, 0.5, null);
                case 27: return update(0, 0, 0, 0, new double[] {1, 2, 3}, 2, 0.5, new double[] {4, 5});
                case 28: return update(0, 0, 0, 0, new double[] {1, 2, 3}, 0, 0.0 / 0.0, new double[] {4, 5});
                case 29: return update(0, 0, 0, 0, new double[] {1, 2, 3}, -1, 0.5, new double[] {4, 5});
                default: return "none";
            }
        } catch (NullPointerException e) {
            return "null " + log + trail();
        } catch (ArrayIndexOutOfBoundsException e) {
            return "index " + log + trail();
        } catch (ArithmeticException e) {
            return "arithmetic " + log;
        }
    }

    public static void main(String[] args) {
        for (int which = 0; which <= 51; which++) System.out.println(which + ": " + attempt(which));
        // The field sequences again, after their first run quickened their getfields and putfields.
        for (int which = 9; which <= 51; which++) System.out.println(which + ": " + attempt(which));
        for (int which = 0; which <= 29; which++) System.out.println("more " + which + ": " + attemptMore(which));
    }
}
