// The library the lazy import test loads: functions whose results depend on
// every argument register, the stack arguments and a variadic call's vector
// registers, so a bounce that loses one gives a different number.
#include <cstdarg>

extern "C" {

// Every integer and vector argument register and two stack arguments, each
// with its own weight.
double vsLazyProbe_mix(long a, long b, long c, long d, long e, long f, double x0, double x1,
                       double x2, double x3, double x4, double x5, double x6, double x7,
                       long g, double y) {
  return a + 2.0 * b + 4.0 * c + 8.0 * d + 16.0 * e + 32.0 * f + 64.0 * g + x0 + 3.0 * x1 +
         9.0 * x2 + 27.0 * x3 + 81.0 * x4 + 243.0 * x5 + 729.0 * x6 + 2187.0 * x7 + 6561.0 * y;
}

// A variadic call: count doubles, each weighted by its position.
double vsLazyProbe_sum(int count, ...) {
  va_list args;
  va_start(args, count);
  double sum = 0;
  for (int i = 0; i < count; ++i) {
    sum += (i + 1) * va_arg(args, double);
  }
  va_end(args);
  return sum;
}

}
