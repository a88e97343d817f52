// The start of the class-file fuzz targets: a failure names what is missing
// instead of ending on the VM's bare fatal code.
#include "tests/core/class_file_fuzz.h"

#include <gtest/gtest.h>

#include <cstdint>

namespace {

// An afterBoot that always refuses, so the start gets past the boot and fails only at the target's
// set-up.
bool refuseAfterBoot() { return false; }

// Each EXPECT_DEATH runs its statement in a child process. gStarted stays false in this process,
// so every case performs a fresh start.
TEST(ClassFileFuzzStart, AFailedStartSaysWhatFailed) {
  // The input is never loaded, because each start aborts before the frame reaches the load.
  const uint8_t input[] = {'A', 0, 0xCA, 0xFE};
  const VsClassFileFuzzTarget noLibrary{
      "/no/such/dir/system.jar", nullptr, nullptr, nullptr, nullptr, nullptr};
  EXPECT_DEATH(
      vsClassFileFuzz_run(noLibrary, input, sizeof input),
      "class-file fuzz target: cannot read the system library /no/such/dir/system.jar; build it first");
  const VsClassFileFuzzTarget noApplication{
      VS_SYSTEM_LIBRARY, "/no/such/dir/app.jar", nullptr, nullptr, nullptr, nullptr};
  EXPECT_DEATH(
      vsClassFileFuzz_run(noApplication, input, sizeof input),
      "class-file fuzz target: cannot read the application archive /no/such/dir/app.jar; build it first");
  // The library is readable here, so the boot has to succeed and only afterBoot fails.
  const VsClassFileFuzzTarget refusing{VS_SYSTEM_LIBRARY, nullptr, nullptr,
                                       refuseAfterBoot,   nullptr, nullptr};
  EXPECT_DEATH(
      vsClassFileFuzz_run(refusing, input, sizeof input),
      "class-file fuzz target: the target's own set-up after the start failed over the system library");
}

}  // namespace
