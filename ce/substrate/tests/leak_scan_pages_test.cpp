// Sanitizer build only: the program's zero-filled data is advised as huge
// pages before its tests run.
#include "ce/substrate/leak_scan_pages.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstdio>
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

// Zero-filled data of this program spanning whole 2 MiB units.
char gZeroFilled[size_t{6} << 20];

// The smaps entry of the mapping that holds `address`.
std::string mappingOf(const void* address) {
  std::ifstream in("/proc/self/smaps");
  const auto at = reinterpret_cast<uintptr_t>(address);
  std::string line;
  std::string entry;
  bool found = false;
  while (std::getline(in, line)) {
    unsigned long start = 0;
    unsigned long end = 0;
    if (std::sscanf(line.c_str(), "%lx-%lx ", &start, &end) == 2 && line.find(':') > line.find(' ')) {
      if (found) break;
      found = start <= at && at < end;
      entry.clear();
    }
    entry += line + "\n";
  }
  return found ? entry : std::string();
}

// Reads one byte of every page of [start, start + bytes), unchecked (the
// shadow's own pages would be faulted in too).
__attribute__((no_sanitize_address)) void readPages(const char* start, size_t bytes) {
  for (size_t i = 0; i < bytes; i += 4096) (void)*static_cast<const volatile char*>(start + i);
}

long minorFaults() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_minflt;
}

TEST(LeakScanPagesTest, TheZeroFilledDataIsAdvisedAsHugePagesFromTheStart) {
  if (fileText("/sys/kernel/mm/transparent_hugepage/enabled").find("[never]") != std::string::npos)
    GTEST_SKIP() << "huge pages are turned off";
  // An untouched unit read comes as the shared huge zero page; without it a
  // read would need a free huge page, which a fragmented machine may lack.
  if (fileText("/sys/kernel/mm/transparent_hugepage/use_zero_page").find('1') == std::string::npos)
    GTEST_SKIP() << "no huge zero page";
  const std::string entry = mappingOf(gZeroFilled + (size_t{3} << 20));
  const size_t flags = entry.find("VmFlags:");
  ASSERT_NE(flags, std::string::npos);
  EXPECT_NE(entry.find(" hg", flags), std::string::npos) << entry;
  // A whole unit of it, untouched so far, comes in one fault, not 512.
  const auto unit =
      (reinterpret_cast<uintptr_t>(gZeroFilled) + (size_t{2} << 20) - 1) & ~((uintptr_t{2} << 20) - 1);
  const long before = minorFaults();
  readPages(reinterpret_cast<const char*>(unit), size_t{2} << 20);
  EXPECT_LE(minorFaults() - before, 8);
  EXPECT_GE(vsLeakScanPages_advise(), 2);
}

}  // namespace
