package bench;

/** Array fill, System.arraycopy in both directions, and searches. */
public class Arrays {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        int[] a = new int[4096];
        int[] b = new int[4096];
        byte[] bytes = new byte[1024];
        char[] chars = new char[512];
        long sum = 0;
        int found = 0;
        for (int round = 0; round < n; round++) {
            for (int i = 0; i < a.length; i++) a[i] = (i * 31 + round) & 0xfff;
            System.arraycopy(a, 0, b, 0, a.length);
            System.arraycopy(b, 0, b, 1 + (round & 63), 1024);
            System.arraycopy(b, 2048, b, 2040 - (round & 31), 512);
            for (int i = 0; i < bytes.length; i++) bytes[i] = (byte) (b[i] + i);
            System.arraycopy(bytes, 10, bytes, 0, 500);
            for (int i = 0; i < chars.length; i++) chars[i] = (char) ('a' + (bytes[i] & 15));
            int key = (round * 7) & 0xfff;
            for (int i = 0; i < b.length; i++)
                if (b[i] == key) { found += i; break; }
            int lo = 0, hi = a.length - 1;
            int target = (round * 13) & 0xfff;
            while (lo <= hi) {
                int mid = (lo + hi) >>> 1;
                if (mid < target) lo = mid + 1; else if (mid > target) hi = mid - 1; else { found++; break; }
            }
            for (int i = 0; i < b.length; i += 7) sum += b[i];
            for (int i = 0; i < chars.length; i += 5) sum += chars[i] * bytes[i];
        }
        System.out.println("Arrays " + n + " " + sum + " " + found);
    }
}
