package java.lang;

/**
 * A double value as an object. The two bit conversions are entered through
 * the virtual machine's own entries for them; doubleToLongBits gives every
 * NaN as 0x7FF8000000000000, so equals and hashCode treat all NaNs as one
 * value and tell -0.0 from 0.0.
 *
 * Text of a double or float: among the decimals that round back to the
 * value, those of the fewest digits (of one or two digits when one would
 * do), the closest to the value, the even one on a tie; plain for
 * 10^-3 <= |x| < 10^7, else "d.dddE-n". The digits come from exact
 * integer arithmetic: with v = f * 2^e, the value and the distances to
 * the neighbouring values' midpoints are r/s, mPlus/s and mMinus/s,
 * scaled so that r/s < 1 <= (r + mPlus)/s * 10; each step multiplies by
 * ten and takes the integer part as the next digit, until the rest lies
 * within a midpoint distance. The numbers are arrays of LIMBS 32-bit
 * limbs, least significant first: enough for 10^325 * 2^57; once r and s
 * are scaled, the arithmetic runs over the limbs they can reach only.
 *
 * Parsing rounds the exact decimal D * 10^q once, to the nearest value of
 * the target type, the even one on a tie. A decimal too small for half the
 * smallest subnormal is zero and one of at least the largest value plus
 * half its unit is infinity, told by its decimal exponent alone. A decimal
 * of at most 15 digits (7 for a float) with |q| <= 22 (10) needs no big
 * numbers: both D and 10^q are exact in the type, so one multiplication or
 * division rounds the value once. Else the first 19 digits (18 where 19
 * could overflow) and their successor bound D, and DecimalPowers rounds
 * both bounds; when they agree that is the value's rounding too. What is
 * left, a value whose bounds straddle a midpoint, is rounded exactly: with
 * N/M = D * 10^q it finds the binary exponent b that leaves
 * 2^p <= N / (M * 2^b) < 2^(p+1) (p the type's fraction bits; b no lower
 * than the smallest subnormal's), takes the integer quotient and rounds by
 * the remainder. Digits past the 800th significant one count only as a
 * non-zero tail, which decides no rounding differently.
 */
public final class Double {
    public static final double POSITIVE_INFINITY = 1.0 / 0.0;
    public static final double NEGATIVE_INFINITY = -1.0 / 0.0;
    public static final double NaN = 0.0d / 0.0;
    public static final double MAX_VALUE = 1.7976931348623157e+308;
    public static final double MIN_VALUE = 4.9e-324;

    private final double value;

    public Double(double value) {
        this.value = value;
    }

    public static boolean isNaN(double v) {
        return v != v;
    }

    public static boolean isInfinite(double v) {
        return v == POSITIVE_INFINITY || v == NEGATIVE_INFINITY;
    }

    public boolean isNaN() {
        return isNaN(value);
    }

    public boolean isInfinite() {
        return isInfinite(value);
    }

    public byte byteValue() {
        return (byte) value;
    }

    public short shortValue() {
        return (short) value;
    }

    public int intValue() {
        return (int) value;
    }

    public long longValue() {
        return (long) value;
    }

    public float floatValue() {
        return (float) value;
    }

    public double doubleValue() {
        return value;
    }

    public int hashCode() {
        long bits = doubleToLongBits(value);
        return (int) (bits ^ (bits >>> 32));
    }

    public boolean equals(Object obj) {
        return obj instanceof Double && doubleToLongBits(((Double) obj).value) == doubleToLongBits(value);
    }

    public static native long doubleToLongBits(double value);

    public static native double longBitsToDouble(long bits);

    public String toString() {
        return toString(value);
    }

    public static String toString(double d) {
        long bits = doubleToLongBits(d);
        int exponent = (int) (bits >>> 52) & 0x7FF;
        long fraction = bits & 0xFFFFFFFFFFFFFL;
        if (exponent == 0x7FF) {
            return fraction != 0 ? "NaN" : bits < 0 ? "-Infinity" : "Infinity";
        }
        if (exponent == 0) {
            return toText(bits < 0, fraction, -1074, false);
        }
        return toText(bits < 0, fraction | (1L << 52), exponent - 1075, fraction == 0 && exponent > 1);
    }

    public static Double valueOf(String s) throws NumberFormatException {
        return new Double(parseDouble(s));
    }

    public static double parseDouble(String s) throws NumberFormatException {
        return longBitsToDouble(parse(s, 52, -1074, 971));
    }

    /** Significant digits kept by the parser; the rest only as a tail. */
    private static final int KEPT_DIGITS = 800;

    /**
     * The bits of the nearest value to the decimal text in a binary type
     * of fractionBits fraction bits, whose values are q * 2^b for
     * minExponent <= b <= maxExponent: the double's layout, or the float's
     * in the low 32 bits. The text is read from one copy of its chars,
     * whose front then holds the significant digits.
     */
    static long parse(String text, int fractionBits, int minExponent, int maxExponent) {
        int length = text.length();
        char[] s = new char[length];
        text.getChars(0, length, s, 0);
        int i = 0;
        while (i < length && s[i] <= ' ') {
            i++;
        }
        while (i < length && s[length - 1] <= ' ') {
            length--;
        }
        boolean negative = false;
        if (i < length && (s[i] == '+' || s[i] == '-')) {
            negative = s[i] == '-';
            i++;
        }
        int exponentBits = fractionBits == 52 ? 11 : 8;
        long signBit = 1L << (fractionBits + exponentBits);
        long infinity = ((1L << exponentBits) - 1) << fractionBits;
        if (i + 3 == length && text.startsWith("NaN", i)) {
            return infinity | (1L << (fractionBits - 1));
        }
        if (i + 8 == length && text.startsWith("Infinity", i)) {
            return negative ? signBit | infinity : infinity;
        }
        // The digits move to the front of s, the point left out: digit n
        // comes from a place at or after n, so none is overwritten before
        // it is read.
        int n = 0;
        int point = -1;
        for (; i < length; i++) {
            char c = s[i];
            if (c >= '0' && c <= '9') {
                s[n++] = c;
            } else if (c == '.' && point < 0) {
                point = n;
            } else {
                break;
            }
        }
        if (n == 0) {
            throw new NumberFormatException("For input string: \"" + text + "\"");
        }
        if (point < 0) {
            point = n;
        }
        long exponent = 0;
        if (i < length && (s[i] == 'e' || s[i] == 'E')) {
            i++;
            boolean negativeExponent = false;
            if (i < length && (s[i] == '+' || s[i] == '-')) {
                negativeExponent = s[i] == '-';
                i++;
            }
            int start = i;
            for (; i < length && s[i] >= '0' && s[i] <= '9'; i++) {
                if (exponent < 100000) {
                    exponent = exponent * 10 + (s[i] - '0');
                }
            }
            if (i == start) {
                throw new NumberFormatException("For input string: \"" + text + "\"");
            }
            if (negativeExponent) {
                exponent = -exponent;
            }
        }
        if (i < length && (s[i] == 'f' || s[i] == 'F' || s[i] == 'd' || s[i] == 'D')) {
            i++;
        }
        if (i != length) {
            throw new NumberFormatException("For input string: \"" + text + "\"");
        }
        long sign = negative ? signBit : 0;
        // The significant digits, s[first, n), begin and end with a digit
        // other than zero; past the KEPT_DIGITS-th they count as a tail.
        int first = 0;
        while (first < n && s[first] == '0') {
            first++;
        }
        if (first == n) {
            return sign;
        }
        while (s[n - 1] == '0') {
            n--;
        }
        if (n - first > KEPT_DIGITS) {
            n = first + KEPT_DIGITS;
            s[n++] = '1';
        }
        return sign | nearest(s, first, n - first, point - first + exponent, fractionBits, minExponent, maxExponent,
                infinity);
    }

    /** The powers of ten that a double and a float hold exactly. */
    private static final double[] DOUBLE_POWERS = {
        1e0, 1e1, 1e2, 1e3, 1e4, 1e5, 1e6, 1e7, 1e8, 1e9, 1e10, 1e11, 1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18,
        1e19, 1e20, 1e21, 1e22,
    };
    private static final float[] FLOAT_POWERS = {
        1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f,
    };

    /** Bits of the quotient found per division step of nearest. */
    private static final int QUOTIENT_STEP = 28;

    /**
     * The bits of the positive value nearest 0.d * 10^decimalExponent, d
     * the n digits of digits from from on, the first not zero.
     */
    private static long nearest(char[] digits, int from, int n, long decimalExponent, int fractionBits,
            int minExponent, int maxExponent, long infinity) {
        // The first 19 digits, lead (18 when 19 could pass 2^63 - 2),
        // bound the value: lead * 10^leadPower <= value < (lead + 1) *
        // 10^leadPower.
        int kept = n < 18 ? n : 18;
        long lead = 0;
        for (int i = from; i < from + kept; i++) {
            lead = lead * 10 + (digits[i] - '0');
        }
        if (n > 18 && lead < Long.MAX_VALUE / 10) {
            lead = lead * 10 + (digits[from + kept++] - '0');
        }
        boolean isDouble = fractionBits == 52;
        long power = decimalExponent - n;
        if (n <= (isDouble ? 15 : 7) && power >= -(isDouble ? 22 : 10) && power <= (isDouble ? 22 : 10)) {
            // The digits and the power of ten are both exact in the type,
            // so one multiplication or division rounds the value once.
            int p = (int) power;
            if (isDouble) {
                double v = p >= 0 ? lead * DOUBLE_POWERS[p] : lead / DOUBLE_POWERS[-p];
                return doubleToLongBits(v);
            }
            float v = p >= 0 ? lead * FLOAT_POWERS[p] : lead / FLOAT_POWERS[-p];
            return Float.floatToIntBits(v);
        }
        // The value is at least a tenth of 10^decimalExponent and below it:
        // zero when 10^decimalExponent is at most half the smallest
        // subnormal, infinity when a tenth of it is at least the largest
        // value plus half its unit.
        if (decimalExponent <= DecimalPowers.floorLog10Pow2(minExponent - 1)) {
            return 0;
        }
        if (decimalExponent > DecimalPowers.floorLog10Pow2(maxExponent + fractionBits + 1) + 1) {
            return infinity;
        }
        // Rounding keeps order, so when both bounds round to the same bits
        // so does the value; with no more digits than lead's the value is
        // the lower bound itself.
        int q = (int) power;
        int leadPower = q + n - kept;
        long below = DecimalPowers.nearest(lead, leadPower, fractionBits, minExponent, maxExponent);
        if (below >= 0 && (kept == n
                || below == DecimalPowers.nearest(lead + 1, leadPower, fractionBits, minExponent, maxExponent))) {
            return below;
        }
        int bits = 4 * n + 4 * (q > 0 ? q : -q) + 2 * fractionBits + 160;
        int limbs = bits / 32 + 2;
        int[] num = new int[limbs];
        int[] den = new int[limbs];
        for (int i = 0; i < n; i += 9) {
            int chunk = 0;
            int m = 1;
            for (int k = i; k < n && k < i + 9; k++) {
                chunk = chunk * 10 + (digits[from + k] - '0');
                m *= 10;
            }
            multiplySmall(num, limbs, m);
            long carry = chunk;
            for (int j = 0; carry != 0; j++) {
                long v = (num[j] & 0xFFFFFFFFL) + carry;
                num[j] = (int) v;
                carry = v >>> 32;
            }
        }
        den[0] = 1;
        if (q >= 0) {
            multiplyPow10(num, limbs, q);
        } else {
            multiplyPow10(den, limbs, -q);
        }
        int b = bitLength(num, limbs) - bitLength(den, limbs) - fractionBits - 1;
        if (b < minExponent) {
            b = minExponent;
        }
        if (b > maxExponent + 1) {
            return infinity;
        }
        // The quotient num / (den * 2^b) has fractionBits + 1 or + 2 bits.
        if (b < 0) {
            shiftLeft(num, limbs, -b);
        } else {
            shiftLeft(den, limbs, b);
        }
        // Long division, QUOTIENT_STEP bits at a time: each step's digit
        // num / (den * 2^step) is estimated from the leading bits and
        // corrected by at most a few subtractions; num keeps the remainder.
        int[] t = new int[limbs];
        int denLength = bitLength(den, limbs);
        long quotient = 0;
        for (int step = (fractionBits + 3) / QUOTIENT_STEP * QUOTIENT_STEP; step >= 0; step -= QUOTIENT_STEP) {
            System.arraycopy(den, 0, t, 0, limbs);
            shiftLeft(t, limbs, step);
            quotient |= (long) divide(num, t, limbs, denLength + step) << step;
        }
        long limit = 1L << (fractionBits + 1);
        if (quotient >= limit) {
            // One bit too many: fold the lowest into the remainder.
            boolean odd = (quotient & 1) != 0;
            quotient >>>= 1;
            b++;
            int c = isZero(num, limbs) ? 0 : 1;
            if (odd && (c > 0 || (quotient & 1) != 0)) {
                quotient++;
            }
        } else {
            add(num, num, num, limbs);
            int c = compare(num, den, limbs);
            if (c > 0 || (c == 0 && (quotient & 1) != 0)) {
                quotient++;
            }
        }
        if (quotient >= limit) {
            quotient >>>= 1;
            b++;
        }
        if (b > maxExponent) {
            return infinity;
        }
        long hidden = 1L << fractionBits;
        if (quotient < hidden) {
            return quotient;
        }
        return ((long) (b - minExponent + 1) << fractionBits) | (quotient - hidden);
    }

    private static final int LIMBS = 40;

    /**
     * The text of (-1 if negative) f * 2^e, f > 0 or the value 0; narrowBelow
     * when the next lower value is half as far as the next higher one.
     */
    static String toText(boolean negative, long f, int e, boolean narrowBelow) {
        if (f == 0) {
            return negative ? "-0.0" : "0.0";
        }
        String fast = DecimalPowers.shortest(negative, f, e, narrowBelow);
        if (fast != null) {
            return fast;
        }
        boolean even = (f & 1) == 0;
        int[] r = new int[LIMBS];
        int[] s = new int[LIMBS];
        int[] mPlus = new int[LIMBS];
        int[] mMinus = new int[LIMBS];
        int[] t = new int[LIMBS];
        r[0] = (int) f;
        r[1] = (int) (f >>> 32);
        s[0] = 1;
        mPlus[0] = 1;
        mMinus[0] = 1;
        int shift = narrowBelow ? 2 : 1;
        shiftLeft(r, LIMBS, shift);
        shiftLeft(mPlus, LIMBS, shift - 1);
        if (e >= 0) {
            shiftLeft(r, LIMBS, e);
            shiftLeft(mPlus, LIMBS, e);
            shiftLeft(mMinus, LIMBS, e);
        } else {
            shiftLeft(s, LIMBS, -e);
        }
        shiftLeft(s, LIMBS, shift);
        int bitLength = 64 - numberOfLeadingZeros(f);
        int k = ((e + bitLength - 1) * 78913) >> 18;
        if (k >= 0) {
            multiplyPow10(s, LIMBS, k);
        } else {
            multiplyPow10(r, LIMBS, -k);
            multiplyPow10(mPlus, LIMBS, -k);
            multiplyPow10(mMinus, LIMBS, -k);
        }
        // From here on every number stays below 2^14 * the larger of r and
        // s: the arithmetic needs only the limbs up to that bound.
        int rLength = bitLength(r, LIMBS);
        int n = (rLength > bitLength(s, LIMBS) ? rLength : bitLength(s, LIMBS)) / 32 + 3;
        if (n > LIMBS) {
            n = LIMBS;
        }
        while (true) {
            add(t, r, mPlus, n);
            int c = compare(t, s, n);
            if (even ? c < 0 : c <= 0) {
                break;
            }
            multiplySmall(s, n, 10);
            k++;
        }
        while (true) {
            add(t, r, mPlus, n);
            multiplySmall(t, n, 10);
            int c = compare(t, s, n);
            if (even ? c >= 0 : c > 0) {
                break;
            }
            multiplySmall(r, n, 10);
            multiplySmall(mPlus, n, 10);
            multiplySmall(mMinus, n, 10);
            k--;
        }
        int[] r0 = new int[n];
        System.arraycopy(r, 0, r0, 0, n);
        int sLength = bitLength(s, n);
        char[] digits = new char[20];
        int count = 0;
        while (true) {
            multiplySmall(r, n, 10);
            multiplySmall(mPlus, n, 10);
            multiplySmall(mMinus, n, 10);
            int d = divide(r, s, n, sLength);
            int c = compare(r, mMinus, n);
            boolean low = even ? c <= 0 : c < 0;
            add(t, r, mPlus, n);
            c = compare(t, s, n);
            boolean high = even ? c >= 0 : c > 0;
            if (!low && !high) {
                digits[count++] = (char) ('0' + d);
                continue;
            }
            if (low && high) {
                add(t, r, r, n);
                c = compare(t, s, n);
                high = c > 0 || (c == 0 && (d & 1) != 0);
            }
            digits[count++] = (char) ('0' + (high ? d + 1 : d));
            break;
        }
        if (count == 1) {
            // Two digits when they come closer: r0/s is the value, the
            // midpoint distances are a tenth of mPlus/s and mMinus/s now.
            // A value below a tenth (its one digit rounded up to 0.1)
            // takes its two digits a place further down.
            int twoDigitsK = k;
            multiplySmall(r0, n, 10);
            if (compare(r0, s, n) < 0) {
                multiplySmall(r0, n, 100);
                multiplySmall(mMinus, n, 10);
                multiplySmall(mPlus, n, 10);
                twoDigitsK--;
            } else {
                multiplySmall(r0, n, 10);
            }
            int d = divide(r0, s, n, sLength);
            multiplySmall(mMinus, n, 10);
            multiplySmall(mPlus, n, 10);
            int c = compare(r0, mMinus, n);
            boolean low = even ? c <= 0 : c < 0;
            sub(t, s, r0, n);
            c = compare(t, mPlus, n);
            boolean high = even ? c <= 0 : c < 0;
            if (low && high) {
                add(t, r0, r0, n);
                c = compare(t, s, n);
                low = c < 0 || (c == 0 && (d & 1) == 0);
            }
            int chosen = low ? d : high ? d + 1 : -1;
            if (chosen >= 10 && chosen < 100) {
                digits[0] = (char) ('0' + chosen / 10);
                digits[1] = (char) ('0' + chosen % 10);
                count = chosen % 10 == 0 ? 1 : 2;
                k = twoDigitsK;
            }
        }
        return format(negative, digits, 0, count, k);
    }

    /**
     * 0.d * 10^k in the plain or the computerised scientific form, d the n
     * digits of digits from from on; written into one array of chars.
     */
    static String format(boolean negative, char[] digits, int from, int n, int k) {
        // The longest forms: a sign, seven digits, ".0"; a sign, "0.00"
        // and the digits; a sign, a digit, '.', the rest or '0', "E-324".
        char[] b = new char[n + 10];
        int at = 0;
        if (negative) {
            b[at++] = '-';
        }
        if (k > 0 && k <= 7) {
            if (n <= k) {
                System.arraycopy(digits, from, b, at, n);
                for (at += n; at < k + (negative ? 1 : 0); at++) {
                    b[at] = '0';
                }
                b[at++] = '.';
                b[at++] = '0';
            } else {
                System.arraycopy(digits, from, b, at, k);
                at += k;
                b[at++] = '.';
                System.arraycopy(digits, from + k, b, at, n - k);
                at += n - k;
            }
        } else if (k > -3 && k <= 0) {
            b[at++] = '0';
            b[at++] = '.';
            for (int i = k; i < 0; i++) {
                b[at++] = '0';
            }
            System.arraycopy(digits, from, b, at, n);
            at += n;
        } else {
            b[at++] = digits[from];
            b[at++] = '.';
            if (n == 1) {
                b[at++] = '0';
            } else {
                System.arraycopy(digits, from + 1, b, at, n - 1);
                at += n - 1;
            }
            b[at++] = 'E';
            int exponent = k - 1;
            if (exponent < 0) {
                b[at++] = '-';
                exponent = -exponent;
            }
            if (exponent >= 100) {
                b[at++] = (char) ('0' + exponent / 100);
            }
            if (exponent >= 10) {
                b[at++] = (char) ('0' + exponent / 10 % 10);
            }
            b[at++] = (char) ('0' + exponent % 10);
        }
        return new String(b, 0, at);
    }

    private static int numberOfLeadingZeros(long v) {
        int n = 0;
        for (long bit = 1L << 63; bit != 0 && (v & bit) == 0; bit >>>= 1) {
            n++;
        }
        return n;
    }

    /*
     * The numbers below are arrays of 32-bit limbs, least significant
     * first; each operation reads and writes the limbs [0, n) only.
     */

    private static int bitLength(int[] a, int n) {
        for (int i = n - 1; i >= 0; i--) {
            if (a[i] != 0) {
                int v = a[i];
                int length = 32;
                while (v > 0) {
                    v <<= 1;
                    length--;
                }
                return 32 * i + length;
            }
        }
        return 0;
    }

    private static boolean isZero(int[] a, int n) {
        for (int i = 0; i < n; i++) {
            if (a[i] != 0) {
                return false;
            }
        }
        return true;
    }

    private static void shiftLeft(int[] a, int n, int bits) {
        int words = bits >> 5;
        int rest = bits & 31;
        for (int i = n - 1; i >= 0; i--) {
            int from = i - words;
            long v = from >= 0 ? a[from] & 0xFFFFFFFFL : 0;
            long below = from - 1 >= 0 ? a[from - 1] & 0xFFFFFFFFL : 0;
            a[i] = (int) ((v << rest) | (rest == 0 ? 0 : below >>> (32 - rest)));
        }
    }

    private static void multiplySmall(int[] a, int n, int m) {
        long carry = 0;
        for (int i = 0; i < n; i++) {
            long v = (a[i] & 0xFFFFFFFFL) * m + carry;
            a[i] = (int) v;
            carry = v >>> 32;
        }
    }

    /** a *= 10^k, touching only the limbs the product can reach. */
    private static void multiplyPow10(int[] a, int n, int k) {
        int used = n;
        while (used > 0 && a[used - 1] == 0) {
            used--;
        }
        while (k > 0) {
            int m = 1;
            for (int i = 0; i < 9 && k > 0; i++, k--) {
                m *= 10;
            }
            // A factor below 2^30 adds at most one limb.
            used = used < n ? used + 1 : n;
            multiplySmall(a, used, m);
        }
    }

    /** sum = a + b; sum may be a or b. */
    private static void add(int[] sum, int[] a, int[] b, int n) {
        long carry = 0;
        for (int i = 0; i < n; i++) {
            long v = (a[i] & 0xFFFFFFFFL) + (b[i] & 0xFFFFFFFFL) + carry;
            sum[i] = (int) v;
            carry = v >>> 32;
        }
    }

    /** difference = a - b, a >= b; difference may be a or b. */
    private static void sub(int[] difference, int[] a, int[] b, int n) {
        long borrow = 0;
        for (int i = 0; i < n; i++) {
            long v = (a[i] & 0xFFFFFFFFL) - (b[i] & 0xFFFFFFFFL) - borrow;
            difference[i] = (int) v;
            borrow = v < 0 ? 1 : 0;
        }
    }

    private static int compare(int[] a, int[] b, int n) {
        for (int i = n - 1; i >= 0; i--) {
            if (a[i] != b[i]) {
                return (a[i] & 0xFFFFFFFFL) < (b[i] & 0xFFFFFFFFL) ? -1 : 1;
            }
        }
        return 0;
    }

    /** The bits of a from bit position from up (a's value shifted right, or left for a negative from). */
    private static long bitsFrom(int[] a, int n, int from) {
        if (from < 0) {
            return ((a[0] & 0xFFFFFFFFL) | (n > 1 ? (a[1] & 0xFFFFFFFFL) << 32 : 0)) << -from;
        }
        int word = from >> 5;
        int rest = from & 31;
        long low = (word < n ? a[word] & 0xFFFFFFFFL : 0) | (word + 1 < n ? (a[word + 1] & 0xFFFFFFFFL) << 32 : 0);
        long high = word + 2 < n ? a[word + 2] & 0xFFFFFFFFL : 0;
        return rest == 0 ? low : (low >>> rest) | (high << (64 - rest));
    }

    /**
     * The integer part of a / s, below 2^29, where s has sLength bits; a
     * keeps the remainder. The estimate from the leading 32 bits of s
     * (rounded up) and the bits of a from the same position never exceeds
     * the quotient and falls short of it by at most two.
     */
    private static int divide(int[] a, int[] s, int n, int sLength) {
        long top = bitsFrom(s, n, sLength - 32) + 1;
        int q = (int) (bitsFrom(a, n, sLength - 32) / top);
        if (q != 0) {
            long carry = 0;
            long borrow = 0;
            for (int i = 0; i < n; i++) {
                long p = (s[i] & 0xFFFFFFFFL) * q + carry;
                carry = p >>> 32;
                long v = (a[i] & 0xFFFFFFFFL) - (p & 0xFFFFFFFFL) - borrow;
                a[i] = (int) v;
                borrow = v < 0 ? 1 : 0;
            }
        }
        while (compare(a, s, n) >= 0) {
            sub(a, a, s, n);
            q++;
        }
        return q;
    }
}
