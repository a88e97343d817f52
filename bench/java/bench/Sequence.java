package bench;

import java.io.PrintStream;

/**
 * A sequence generator: lines of letters, first a text repeated over and
 * over, then letters drawn at random with given weights (a linear
 * congruential generator and cumulative tables), byte by byte into a
 * buffer that goes to System.out whenever it is full. The last line is a
 * checksum of every byte written before it.
 */
public class Sequence {
    static final int LINE = 60;

    static final String TEXT = "CATTAGGACCTAGATCCGGTACGTTAGCATCGGATGCCATAGTTCAGGCTAACGTA"
            + "GGCTTACGATCCGATTAGCGGATCCTAGCTAAGGCTTCGATACCGTTAGGCATCAGCGTTACG"
            + "ATTCCGAGGTACTTAGCCAGTTCGACGGATTACCGATGCAATCGGTAC";

    // Letters and their weights in parts of 4096, each set summing to 4096.
    static final byte[] MIXED_LETTERS = "acgtBDHKMNRSVWY".getBytes();
    static final int[] MIXED_WEIGHTS = { 1105, 492, 492, 1105, 82, 82, 82, 82, 82, 82, 82, 82, 82, 82, 82 };
    static final byte[] PLAIN_LETTERS = "acgt".getBytes();
    static final int[] PLAIN_WEIGHTS = { 1236, 812, 811, 1237 };

    static PrintStream out;
    static byte[] buffer = new byte[8192];
    static int used;
    static int hash;
    static long written;
    static int seed = 20240601;

    static void put(int b) {
        if (used == buffer.length) flush();
        buffer[used++] = (byte) b;
        hash = hash * 31 + b;
    }

    static void flush() {
        out.write(buffer, 0, used);
        written += used;
        used = 0;
    }

    static int next() {
        seed = seed * 1103515245 + 12345;
        return (seed >>> 12) & 4095;
    }

    static void header(String title) {
        put('>');
        for (int i = 0; i < title.length(); i++) put(title.charAt(i));
        put('\n');
    }

    static void repeated(String title, int count) {
        header(title);
        int n = TEXT.length();
        int at = 0;
        for (int done = 0; done < count; done += LINE) {
            int line = Math.min(LINE, count - done);
            for (int i = 0; i < line; i++) {
                put(TEXT.charAt(at));
                if (++at == n) at = 0;
            }
            put('\n');
        }
    }

    static void random(String title, byte[] letters, int[] weights, int count) {
        header(title);
        int[] cumulative = new int[weights.length];
        int sum = 0;
        for (int i = 0; i < weights.length; i++) cumulative[i] = sum += weights[i];
        for (int done = 0; done < count; done += LINE) {
            int line = Math.min(LINE, count - done);
            for (int i = 0; i < line; i++) {
                int r = next();
                int k = 0;
                while (cumulative[k] <= r) k++;
                put(letters[k]);
            }
            put('\n');
        }
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        out = System.out;
        repeated("ONE repeated text", 2 * n);
        random("TWO fifteen letters", MIXED_LETTERS, MIXED_WEIGHTS, 3 * n);
        random("THREE four letters", PLAIN_LETTERS, PLAIN_WEIGHTS, 5 * n);
        flush();
        out.println("Sequence " + n + " " + written + " " + Integer.toHexString(hash));
    }
}
