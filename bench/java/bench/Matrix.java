package bench;

/** An LU solve with partial pivoting in double, and a float relaxation sweep. */
public class Matrix {
    static int seed = 4321;

    static double random() {
        seed = seed * 1103515245 + 12345;
        return ((seed >>> 8) & 0xffff) / 65536.0 - 0.5;
    }

    static long solve(int size) {
        double[][] a = new double[size][size];
        double[] b = new double[size];
        for (int i = 0; i < size; i++) {
            for (int j = 0; j < size; j++) a[i][j] = random();
            a[i][i] += size * 0.25;
            b[i] = random();
        }
        int[] pivot = new int[size];
        for (int k = 0; k < size; k++) {
            int p = k;
            for (int i = k + 1; i < size; i++) if (Math.abs(a[i][k]) > Math.abs(a[p][k])) p = i;
            pivot[k] = p;
            double[] row = a[p]; a[p] = a[k]; a[k] = row;
            double t = b[p]; b[p] = b[k]; b[k] = t;
            for (int i = k + 1; i < size; i++) {
                double f = a[i][k] / a[k][k];
                a[i][k] = f;
                double[] ai = a[i], ak = a[k];
                for (int j = k + 1; j < size; j++) ai[j] -= f * ak[j];
                b[i] -= f * b[k];
            }
        }
        for (int i = size - 1; i >= 0; i--) {
            double s = b[i];
            for (int j = i + 1; j < size; j++) s -= a[i][j] * b[j];
            b[i] = s / a[i][i];
        }
        long h = 0;
        for (int i = 0; i < size; i++) h = h * 31 + Double.doubleToLongBits(b[i]) + pivot[i];
        return h;
    }

    static int relax(int size, int sweeps) {
        float[][] g = new float[size][size];
        for (int i = 0; i < size; i++) g[i][0] = g[0][i] = (float) i / size;
        for (int s = 0; s < sweeps; s++)
            for (int i = 1; i < size - 1; i++)
                for (int j = 1; j < size - 1; j++)
                    g[i][j] = 0.25f * (g[i - 1][j] + g[i + 1][j] + g[i][j - 1] + g[i][j + 1]) * 1.25f - 0.25f * g[i][j];
        int h = 0;
        for (int i = 0; i < size; i++) h = h * 31 + Float.floatToIntBits(g[i][size / 2]);
        return h;
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long h = 0;
        int r = 0;
        for (int i = 0; i < n; i++) {
            h = h * 7 + solve(40);
            r = r * 7 + relax(32, 4);
        }
        System.out.println("Matrix " + n + " " + h + " " + r);
    }
}
