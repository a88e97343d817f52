package bench;

/**
 * Numbers to text and back: ints and longs in several radixes, and doubles
 * and floats whose text must read back as the same value.
 */
public class NumberText {
    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long sum = 0;
        long bits = 0;
        int x = 0x2545f491;
        for (int i = 0; i < n; i++) {
            x ^= x << 13;
            x ^= x >>> 17;
            x ^= x << 5;
            String dec = Integer.toString(x);
            String hex = Integer.toHexString(x);
            long wide = (long) x * 1000003L;
            String longText = Long.toString(wide);
            sum += Integer.parseInt(dec) + Integer.parseInt(Integer.toString(x, 7), 7) + hex.length();
            sum += Long.parseLong(longText) % 1000 + longText.length();
            double d = x / 1024.0 + i * 1e-3;
            double back = Double.parseDouble(Double.toString(d));
            bits = bits * 31 + Double.doubleToLongBits(back) + (back == d ? 1 : 0);
            float f = (float) (x >> 8) / 3.0f;
            float fb = Float.parseFloat(Float.toString(f));
            bits = bits * 31 + Float.floatToIntBits(fb) + (fb == f ? 1 : 0);
            sum += Double.toString((double) (x >> 4)).length();
        }
        System.out.println("NumberText " + n + " " + sum + " " + bits);
    }
}
