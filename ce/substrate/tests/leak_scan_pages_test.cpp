// Sanitizer build only: the program's zero-filled data is on huge pages
// before its tests run.
#include "ce/substrate/leak_scan_pages.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fileText(const char* path) {
  std::ifstream in(path);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// kB of anonymous huge pages the process maps.
long anonHugeKb() {
  const std::string text = fileText("/proc/self/smaps_rollup");
  const size_t at = text.find("AnonHugePages:");
  return at == std::string::npos ? -1 : std::stol(text.substr(at + 14));
}

TEST(LeakScanPagesTest, TheZeroFilledDataIsOnHugePagesFromTheStart) {
  if (fileText("/sys/kernel/mm/transparent_hugepage/enabled").find("[never]") != std::string::npos)
    GTEST_SKIP() << "huge pages are turned off";
  // ASan's stack depot alone fills more than one 2 MiB unit.
  EXPECT_GE(anonHugeKb(), 2048);
  EXPECT_GE(vsLeakScanPages_collapse(), 1);
}

}  // namespace
