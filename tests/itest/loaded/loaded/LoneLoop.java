package loaded;

/**
 * A hot loop in the only thread's main method: no second thread ever
 * starts, so only the time slice's ticks with the compiler on bring the
 * loop to yield points, where the compile policy compiles main and the
 * frame moves into the new code. Every backward branch of main ends a loop
 * test of a shape the interpreter runs fused (a local against an array's
 * length, a local against a local), so the frame can move only where such
 * a test meets its yield at the branch. The loop runs until the clock has
 * moved on by half a second, long enough for the policy's whole counting
 * ladder; then the same rounds are replayed and compared, and only that
 * comparison is printed, the same whichever way each round ran. It is
 * loaded from the class path, as only such methods have fused loop tests.
 * Once its table is filled, main stores nothing into the heap and calls
 * nothing but the clock: under an emulator that translates code again
 * after every store into its page, stores or calls next to the compiled
 * code would cost far more than they test.
 */
public final class LoneLoop {
    private LoneLoop() {
    }

    public static void main(String[] args) {
        int[] a = new int[64];
        for (int i = 0; i < a.length; i++) a[i] = i * i;
        int x = 7;
        long sum = 0;
        int rounds = 0;
        int limit = 1;
        final long end = System.currentTimeMillis() + 500;
        while (rounds < limit) {
            for (int i = 0; i < a.length; i++) x = x * 1103515245 + a[i];
            int n = rounds & 15;
            for (int j = 0; j < n; j++) sum += j ^ x;
            rounds++;
            if (System.currentTimeMillis() < end) limit++;
        }
        int y = 7;
        long check = 0;
        for (int r = 0; r < rounds; r++) {
            for (int i = 0; i < a.length; i++) y = y * 1103515245 + a[i];
            int n = r & 15;
            for (int j = 0; j < n; j++) check += j ^ y;
        }
        System.out.println(x == y && sum == check ? "the loop's rounds replay alike" : "the loop's rounds differ from their replay");
    }
}
