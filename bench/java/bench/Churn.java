package bench;

/**
 * Allocation churn in a small heap: a ring of live arrays is replaced one
 * slot at a time, so the collector runs often with live data to move.
 */
public class Churn {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        Object[] ring = new Object[512];
        long sum = 0;
        for (int i = 0; i < n; i++) {
            int[] block = new int[16 + (i % 200)];
            block[0] = i;
            block[block.length - 1] = i * 3;
            ring[(i * 7) & 511] = block;
            if ((i & 1023) == 0) ring[i & 511] = new byte[4096];
            Object old = ring[(i * 13) & 511];
            if (old instanceof int[]) sum += ((int[]) old)[0];
        }
        System.out.println("Churn " + n + " " + sum);
    }
}
