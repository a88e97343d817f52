package bench;

/**
 * Counts pancake flips over every permutation of 0..n-1: the permutations
 * come one swap apart (Heap's method), and for each a copy has its first
 * k+1 elements reversed, k its first element, until the first element is
 * 0. The most flips any permutation needs, and a sum of the flips with the
 * sign of each permutation's parity. Zero elements have one permutation,
 * which needs no flip.
 */
public class Flips {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        int[] perm = new int[n];
        int[] work = new int[n];
        int[] count = new int[n];
        for (int i = 0; i < n; i++) perm[i] = i;
        int most = 0;
        long signed = 0;
        long permutations = 0;
        boolean odd = false;
        int i = 0;
        while (true) {
            // Flips of the current permutation.
            if (n > 0 && perm[0] != 0) {
                for (int j = 0; j < n; j++) work[j] = perm[j];
                int flips = 0;
                int first = work[0];
                do {
                    for (int lo = 0, hi = first; lo < hi; lo++, hi--) {
                        int t = work[lo];
                        work[lo] = work[hi];
                        work[hi] = t;
                    }
                    flips++;
                    first = work[0];
                } while (first != 0);
                if (flips > most) most = flips;
                signed += odd ? -flips : flips;
            }
            permutations++;
            // The next permutation: one swap.
            while (i < n && count[i] >= i) count[i++] = 0;
            if (i == n) break;
            int other = (i & 1) == 0 ? 0 : count[i];
            int t = perm[other];
            perm[other] = perm[i];
            perm[i] = t;
            count[i]++;
            odd = !odd;
            i = 1;
        }
        System.out.println("Flips " + n + " " + permutations + " " + most + " " + signed);
    }
}
