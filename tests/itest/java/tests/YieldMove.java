package tests;

/**
 * Hot loops in methods called once, while a second thread takes a turn at
 * each time-slice tick, so that ticks reach the loops' yield points: each
 * loop runs interpreted until the compile policy compiles its method at
 * one of those points, then goes on in the new code from there, carrying
 * its int, long and reference locals and, at a comparison, its operands.
 * The first loop runs until the other thread has had 40 turns (enough for
 * its method to climb the whole counting ladder) and is checked against a
 * replay of the rounds it ran; the others (one of them synchronized, one
 * nested) run a fixed count and move when enough ticks reach them first.
 * The sums are the same whichever way each iteration ran.
 */
public final class YieldMove {
    private static final int ROUNDS = 100000;
    private static final int TURNS = 40;
    private static volatile boolean done;
    private static volatile int turns;

    private YieldMove() {
    }

    // Counts its turns: one each time the loop running beside it gives
    // way at a tick.
    private static final class Ticker extends Thread {
        public void run() {
            while (!done) {
                turns++;
                Thread.yield();
            }
        }
    }

    // Rounds of 64 steps until the ticker has had `until` turns: the rounds
    // in the high word, the state in the low.
    static long spin(int until) {
        int x = 7;
        int rounds = 0;
        do {
            for (int k = 0; k < 64; k++) x = x * 1103515245 + 12345;
            rounds++;
        } while (turns < until);
        return (long) rounds << 32 | (x & 0xffffffffL);
    }

    static int replay(int rounds) {
        int x = 7;
        for (int i = 0; i < rounds * 64; i++) x = x * 1103515245 + 12345;
        return x;
    }

    static long mix(int rounds, int[] table) {
        long sum = 1;
        int x = 7;
        for (int i = 0; i < rounds; i++) {
            x = x * 1103515245 + 12345;
            table[i & 15] += x >>> 28;
            sum = sum * 31 + (x ^ table[(i + 3) & 15]);
        }
        return sum ^ x;
    }

    static int nested(int outer) {
        int count = 0;
        int i = 0;
        while (i < outer) {
            for (int j = 0; j < 100; j++) count += (i ^ j) & 3;
            i++;
        }
        return count;
    }

    static synchronized int locked(int rounds) {
        int h = 0;
        for (int i = 0; i < rounds; i++) h = h * 17 + i;
        return h;
    }

    public static void main(String[] args) throws InterruptedException {
        Ticker ticker = new Ticker();
        ticker.start();
        long spun = spin(TURNS);
        int rounds = (int) (spun >>> 32);
        System.out.println("spin " + (rounds > 0 && (int) spun == replay(rounds) ? "agrees" : "differs"));
        int[] table = new int[16];
        System.out.println("mix " + mix(ROUNDS, table));
        int t = 0;
        for (int i = 0; i < 16; i++) t = t * 3 + table[i];
        System.out.println("table " + t);
        System.out.println("nested " + nested(ROUNDS / 100));
        System.out.println("locked " + locked(ROUNDS));
        done = true;
        ticker.join();
    }
}
