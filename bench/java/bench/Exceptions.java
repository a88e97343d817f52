package bench;

/** Exceptions thrown through several frames and caught by type. */
public class Exceptions {
    static class Deep extends Exception {
        final int value;
        Deep(int value) { this.value = value; }
    }

    static int down(int depth, int v) throws Deep {
        if (depth == 0) {
            if ((v & 3) == 0) throw new Deep(v);
            if ((v & 3) == 1) throw new IllegalStateException();
            if ((v & 3) == 2) {
                int[] a = new int[2];
                return a[v];
            }
            return v;
        }
        try {
            return down(depth - 1, v) + 1;
        } finally {
            counter++;
        }
    }

    static int counter;

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long sum = 0;
        int deep = 0, state = 0, bounds = 0;
        for (int i = 0; i < n; i++) {
            try {
                sum += down(1 + (i % 12), i);
            } catch (Deep e) {
                deep++;
                sum += e.value;
            } catch (IllegalStateException e) {
                state++;
            } catch (ArrayIndexOutOfBoundsException e) {
                bounds++;
            }
        }
        System.out.println("Exceptions " + n + " " + sum + " " + deep + " " + state + " " + bounds + " " + counter);
    }
}
