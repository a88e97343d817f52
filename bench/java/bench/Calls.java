package bench;

/** Static, virtual and interface calls, small ones and deep recursions. */
public class Calls {
    interface Op { int apply(int x); }

    static class Add implements Op {
        final int k;
        Add(int k) { this.k = k; }
        public int apply(int x) { return x + k; }
    }

    static class Mul implements Op {
        public int apply(int x) { return x * 3; }
    }

    static class Shape {
        int area(int s) { return s * s; }
        int deep(int d, int acc) { return d == 0 ? acc : deep(d - 1, acc + area(d & 7)); }
    }

    static class Circle extends Shape {
        int area(int s) { return 3 * s * s; }
    }

    static int twice(int x) { return x + x; }

    static int fib(int k) { return k < 2 ? k : fib(k - 1) + fib(k - 2); }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        Op[] ops = { new Add(5), new Mul(), new Add(-2) };
        Shape[] shapes = { new Shape(), new Circle() };
        int h = 0;
        long deep = 0;
        for (int i = 0; i < n; i++) {
            h = twice(h) ^ i;
            h = ops[i % 3].apply(h);
            h += shapes[i & 1].area(i & 15);
            if ((i & 255) == 0) deep += shapes[(i >> 8) & 1].deep(200, 0) + fib(12);
        }
        System.out.println("Calls " + n + " " + h + " " + deep);
    }
}
