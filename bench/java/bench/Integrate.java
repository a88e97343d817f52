package bench;

/**
 * Numerical integration in doubles through small static methods: Simpson's
 * rule over a family of functions, each step a call, and the classical
 * fourth-order Runge-Kutta method on a damped, driven oscillator pair.
 * Only +, -, *, / and square roots: every runtime rounds them alike.
 */
public class Integrate {
    static double square(double x) { return x * x; }

    static double poly(double x, double a) { return ((a * x - 2.0) * x + 0.5) * x + 1.0; }

    static double rational(double x, double a) { return 1.0 / (1.0 + a * square(x)); }

    static double root(double x, double a) { return Math.sqrt(1.0 + a * x) - x * 0.25; }

    static double f(int kind, double x, double a) {
        switch (kind) {
        case 0: return poly(x, a);
        case 1: return rational(x, a);
        default: return root(x, a);
        }
    }

    static double simpson(int kind, double a, double from, double to, int steps) {
        double h = (to - from) / steps;
        double sum = f(kind, from, a) + f(kind, to, a);
        for (int i = 1; i < steps; i++) {
            double x = from + i * h;
            sum += ((i & 1) == 0 ? 2.0 : 4.0) * f(kind, x, a);
        }
        return sum * h / 3.0;
    }

    // The oscillators: x'' = -k x - c x' + e (y - x) + drive, and y alike.
    static double accelX(double x, double vx, double y, double drive) {
        return -1.3 * x - 0.05 * vx + 0.2 * (y - x) + drive;
    }

    static double accelY(double x, double y, double vy) {
        return -0.7 * y - 0.03 * vy + 0.2 * (x - y);
    }

    static double drive(double t) {
        // A triangle wave of period 4, so that no sine is needed.
        double p = t - 4.0 * (long) (t / 4.0);
        return 0.1 * (p < 2.0 ? p - 1.0 : 3.0 - p);
    }

    static double energy(double x, double vx, double y, double vy) {
        return 0.5 * (square(vx) + square(vy) + 1.3 * square(x) + 0.7 * square(y) + 0.2 * square(x - y));
    }

    static double rungeKutta(int steps, double h) {
        double x = 1.0, vx = 0.0, y = -0.5, vy = 0.25, t = 0.0;
        double peak = 0.0;
        for (int i = 0; i < steps; i++) {
            double d0 = drive(t), d1 = drive(t + 0.5 * h), d2 = drive(t + h);
            double k1x = vx, k1vx = accelX(x, vx, y, d0);
            double k1y = vy, k1vy = accelY(x, y, vy);
            double k2x = vx + 0.5 * h * k1vx, k2vx = accelX(x + 0.5 * h * k1x, k2x, y + 0.5 * h * k1y, d1);
            double k2y = vy + 0.5 * h * k1vy, k2vy = accelY(x + 0.5 * h * k1x, y + 0.5 * h * k1y, k2y);
            double k3x = vx + 0.5 * h * k2vx, k3vx = accelX(x + 0.5 * h * k2x, k3x, y + 0.5 * h * k2y, d1);
            double k3y = vy + 0.5 * h * k2vy, k3vy = accelY(x + 0.5 * h * k2x, y + 0.5 * h * k2y, k3y);
            double k4x = vx + h * k3vx, k4vx = accelX(x + h * k3x, k4x, y + h * k3y, d2);
            double k4y = vy + h * k3vy, k4vy = accelY(x + h * k3x, y + h * k3y, k4y);
            x += h / 6.0 * (k1x + 2.0 * k2x + 2.0 * k3x + k4x);
            vx += h / 6.0 * (k1vx + 2.0 * k2vx + 2.0 * k3vx + k4vx);
            y += h / 6.0 * (k1y + 2.0 * k2y + 2.0 * k3y + k4y);
            vy += h / 6.0 * (k1vy + 2.0 * k2vy + 2.0 * k3vy + k4vy);
            t += h;
            double e = energy(x, vx, y, vy);
            if (e > peak) peak = e;
        }
        return x + 3.0 * vx + 5.0 * y + 7.0 * vy + peak;
    }

    static long mix(long sum, double value) {
        return sum * 31 + Double.doubleToLongBits(value);
    }

    public static void main(String[] args) {
        int n = Integer.parseInt(args[0]);
        long sum = 0;
        for (int round = 0; round < n; round++) {
            double a = 0.5 + round * 0.01;
            for (int kind = 0; kind < 3; kind++) {
                for (int steps = 64; steps <= 1024; steps *= 2)
                    sum = mix(sum, simpson(kind, a, 0.0, 2.0 + a, steps));
            }
            sum = mix(sum, rungeKutta(500, 0.01 + round * 0.0001));
        }
        System.out.println("Integrate " + n + " " + Long.toString(sum, 16));
    }
}
