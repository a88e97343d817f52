package tests;

/**
 * The counting ladder seen from Java: a() is called 20 times, b() 21 times
 * and c() 100 times, with the time slice off so that only calls and the
 * policy's own yield points count. Run with vmrun's --jit-requests, which
 * prints each compile request: with the compiler counting, b and c are
 * asked once each (at their 21st call) and a never; compiled at the first
 * call, each is asked at its first call, before the line of its loop. The
 * policy throttles from the start (two compilations at least 40 ms apart):
 * a sleep of 50 ms before the loops of b and c keeps their requests clear
 * of any earlier one.
 */
public final class Ladder {
    private Ladder() {
    }

    private static int a(int x) {
        return x + 1;
    }

    private static int b(int x) {
        return x ^ 2;
    }

    private static int c(int x) {
        return x * 3 + 1;
    }

    /** Longer than the policy's 40 ms between two compilations. */
    private static void pause() {
        try {
            Thread.sleep(50);
        } catch (InterruptedException e) {
            Line.s("interrupted", e.toString());
        }
    }

    public static void main(String[] args) {
        Out.setTimeSlice(false);
        int s = 0;
        for (int i = 0; i < 20; i++) {
            s = a(s);
        }
        Line.i("a", s);
        pause();
        for (int i = 0; i < 21; i++) {
            s = b(s);
        }
        Line.i("b", s);
        pause();
        for (int i = 0; i < 100; i++) {
            s = c(s);
        }
        Line.i("c", s);
        Out.setTimeSlice(true);
    }
}
