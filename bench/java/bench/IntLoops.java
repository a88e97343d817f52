package bench;

/** Integer loops, shifts and both kinds of switch over a mixing sequence. */
public class IntLoops {
    static int dense(int k, int x) {
        switch (k) {
        case 0: return x + 1;
        case 1: return x ^ 0x5a5a;
        case 2: return x << 3;
        case 3: return x >>> 2;
        case 4: return x * 7;
        case 5: return x - 13;
        case 6: return ~x;
        default: return x | 1;
        }
    }

    static int sparse(int k, int x) {
        switch (k) {
        case -1000: return x + 3;
        case 7: return x * 5;
        case 100: return x ^ 0x1234;
        case 4096: return x >> 1;
        case 65536: return x + k;
        default: return x - 1;
        }
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        int h = 17;
        long wide = 0;
        int[] keys = { -1000, 7, 100, 4096, 65536, 3 };
        for (int i = 0; i < n; i++) {
            h = dense(i & 7, h) + (i % 3);
            h = sparse(keys[(h >>> 5) % 6 < 0 ? 0 : (h >>> 5) % 6], h);
            h ^= h >>> 16;
            h *= 0x45d9f3b;
            wide += (h & 0xffff) / (1 + (i & 15));
        }
        System.out.println("IntLoops " + n + " " + h + " " + wide);
    }
}
