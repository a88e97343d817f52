package tests;

/**
 * A thread spins in three loops whose only backward branch is a fused loop
 * test (locals 4 and above): a comparison with a local, the same after an
 * iinc, and an array's length after an iinc. Each loop ends only once
 * another thread has set its flag, and that thread runs only when the
 * spinner is preempted inside the loop, at the test's switch point.
 */
public final class FusedSpin {
    static volatile int stage;
    static volatile int flag1;
    static volatile int flag2;
    static volatile int flag3;

    private FusedSpin() {
    }

    static int spin(int u0, int u1, int u2, int u3, int[] array) {
        stage = 1;
        int k = 0;
        int limit;
        do {
            limit = 1 - flag1;
        } while (k < limit);
        stage = 2;
        limit = 10;
        for (k = 0; k < limit; k++) k -= 1 - flag2;
        int n = k;
        stage = 3;
        for (k = 0; k < array.length; k++) k -= 1 - flag3;
        return n + k;
    }

    private static final class Spinner extends Thread {
        public void run() {
            System.out.println("spun " + spin(0, 0, 0, 0, new int[7]));
        }
    }

    private static void await(int s) {
        while (stage < s) Thread.yield();
    }

    public static void main(String[] args) throws InterruptedException {
        Spinner spinner = new Spinner();
        spinner.start();
        await(1);
        flag1 = 1;
        await(2);
        flag2 = 1;
        await(3);
        flag3 = 1;
        spinner.join();
        System.out.println("joined");
    }
}
