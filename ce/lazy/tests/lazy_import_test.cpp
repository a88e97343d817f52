// The lazy import loads its library on the first call, hands every kind of
// argument through, keeps the resolved function, and ends the process with
// the library and the function named when either is missing.
#include "ce/lazy/lazy_import.h"

#include <dlfcn.h>
#include <gtest/gtest.h>

extern "C" {
extern VsLazyLibrary vsLazy_probe;
double vsLazyProbe_mix(long a, long b, long c, long d, long e, long f, double x0, double x1,
                       double x2, double x3, double x4, double x5, double x6, double x7,
                       long g, double y);
double vsLazyProbe_sum(int count, ...);
int vsLazyProbe_missing();
int vsLazyAbsent_call();
}

namespace {

double mix() { return vsLazyProbe_mix(1, 2, 3, 4, 5, 6, 0.5, 1.5, 2.5, 3.5, 4.5, 5.5, 6.5, 7.5, 7, 8.5); }

// What vsLazyProbe_mix computes from those arguments.
constexpr double kMix = 1 + 2.0 * 2 + 4.0 * 3 + 8.0 * 4 + 16.0 * 5 + 32.0 * 6 + 64.0 * 7 + 0.5 +
                        3.0 * 1.5 + 9.0 * 2.5 + 27.0 * 3.5 + 81.0 * 4.5 + 243.0 * 5.5 +
                        729.0 * 6.5 + 2187.0 * 7.5 + 6561.0 * 8.5;
// 1*0.25 + 2*0.5 + ... + 9*2.25: nine doubles, more than the vector registers.
constexpr double kSum = 0.25 * (1 + 4 + 9 + 16 + 25 + 36 + 49 + 64 + 81);

double sum() { return vsLazyProbe_sum(9, 0.25, 0.5, 0.75, 1.0, 1.25, 1.5, 1.75, 2.0, 2.25); }

bool probeLoaded() {
  void* handle = dlopen(vsLazy_probe.soname, RTLD_LAZY | RTLD_NOLOAD);
  if (handle != nullptr) {
    dlclose(handle);
  }
  return handle != nullptr;
}

// One case: the library is loaded once, by the first call of its first
// function, whatever ran before in this process.
TEST(LazyImport, LoadsOnFirstCallPassesEveryArgumentAndKeepsTheFunction) {
  ASSERT_FALSE(probeLoaded()) << vsLazy_probe.soname << " was loaded before its first call";
  struct Case {
    const char* name;
    double (*call)();
    double expected;
  } const cases[] = {{"vsLazyProbe_sum (variadic)", sum, kSum}, {"vsLazyProbe_mix", mix, kMix}};
  for (const Case& c : cases) {
    EXPECT_EQ(c.expected, c.call()) << c.name << ", first call (through the resolver)";
    EXPECT_TRUE(probeLoaded()) << c.name;
    EXPECT_EQ(c.expected, c.call()) << c.name << ", second call (through the slot)";
  }
  for (unsigned i = 0; i < 2; ++i) {
    void* handle = dlopen(vsLazy_probe.soname, RTLD_LAZY | RTLD_NOLOAD);
    ASSERT_NE(nullptr, handle);
    EXPECT_EQ(dlsym(handle, vsLazy_probe.names[i]), vsLazy_probe.slots[i]) << vsLazy_probe.names[i];
    dlclose(handle);
  }
}

TEST(LazyImportDeathTest, MissingLibraryOrFunctionIsNamed) {
  EXPECT_DEATH(vsLazyAbsent_call(), "^Vostel: cannot load libvostel-absent\\.so\\.0 for vsLazyAbsent_call: ");
  EXPECT_DEATH(vsLazyProbe_missing(), "^Vostel: no function in /.*/libvslazyprobe\\.so for vsLazyProbe_missing: ");
}

}  // namespace
