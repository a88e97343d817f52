/*
 * Checks the profiler's counting and file layout by replacing the performance counter with gNow,
 * which each test moves by hand, so every elapsed tick count is exact. Files are written under a
 * device root that the whole suite shares and are read back byte by byte with little-endian
 * helpers. Each test starts without an \IPSM directory, and TearDown restores the real counter
 * source and closes the trace file. The cases cover counter records, header fields, indexes across
 * profilers, an error carried between writes, and the stopwatch's trace line.
 */
#include "port/support/profiler.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "ce/core/clock.h"
#include "ce/fs/dirops.h"
#include "ce/testing/devroot.h"
#include "port/support/tests/tracelog_setting.h"
#include "port/support/tracefile.h"

namespace {

// The performance counter the tests move by hand.
int64_t gNow = 0;
// Installed as the counter source in SetUp, so every timestamp the profiler takes is gNow.
int64_t fakeCounter() { return gNow; }

struct Record {
  uint32_t calls, total, minimum, maximum;
  std::string name;
};

// A profiler file read back field by field.
struct ProfileFile {
  bool present = false;
  std::string magic;
  uint32_t count = 0, reserved0 = 0, error = 0, reserved1 = 0;
  uint64_t created = 0, written = 0, frequency = 0;
  std::vector<Record> records;
  bool trailing = false;  // bytes after the last record, or a record cut short
};

// Assembles four bytes least significant first, as the file stores them: the bytes 01 02 03 04
// read as 0x04030201.
uint32_t u32(const std::string& bytes, size_t at) {
  uint32_t value = 0;
  for (int i = 3; i >= 0; --i) value = value << 8 | static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The low 32-bit half comes first and the high half after it, matching the header's split counter
// fields.
uint64_t u64(const std::string& bytes, size_t at) {
  return u32(bytes, at) | uint64_t{u32(bytes, at + 4)} << 32;
}

// One device root serves the suite (making one costs a registry); each
// test starts without \IPSM.
class ProfilerTest : public testing::Test {
 protected:
  static void SetUpTestSuite() { root_ = new CeDeviceRoot; }
  static void TearDownTestSuite() {
    delete root_;
    root_ = nullptr;
  }
  // Removing IPSM leaves the traces directory absent until a test calls makeTracesDirectory, and
  // Write does not create it.
  void SetUp() override {
    std::filesystem::remove_all(root_->host("IPSM"));
    gNow = 0;
    vsCeClock_setPerformanceCounterSource(fakeCounter);
  }
  void TearDown() override {
    vsCeClock_setPerformanceCounterSource(nullptr);
    TraceClose();
  }

  void makeTracesDirectory() {
    ASSERT_TRUE(CreateDirectoryW(u"\\IPSM", nullptr));
    ASSERT_TRUE(CreateDirectoryW(u"\\IPSM\\traces", nullptr));
  }

  // A missing file gives present false. A file shorter than the 48-byte header, or a record
  // lacking its 16 fixed bytes or a NUL-ended name, sets trailing and stops the parse.
  ProfileFile read(const std::string& name) {
    std::ifstream in(root_->host("IPSM/traces/" + name), std::ios::binary);
    ProfileFile file;
    if (!in) return file;
    file.present = true;
    const std::string bytes((std::istreambuf_iterator<char>(in)), {});
    if (bytes.size() < 48) {
      file.trailing = true;
      return file;
    }
    file.magic = bytes.substr(0, 8);
    file.count = u32(bytes, 8);
    file.reserved0 = u32(bytes, 12);
    file.created = u64(bytes, 16);
    file.written = u64(bytes, 24);
    file.frequency = u64(bytes, 32);
    file.error = u32(bytes, 40);
    file.reserved1 = u32(bytes, 44);
    size_t at = 48;
    for (uint32_t i = 0; i < file.count; ++i) {
      // The search for the name's NUL starts after the 16 fixed bytes, so zero bytes inside the
      // numbers are not taken as the end of the name.
      const size_t end = bytes.find('\0', at + 16);
      if (at + 16 > bytes.size() || end == std::string::npos) {
        file.trailing = true;
        return file;
      }
      file.records.push_back({u32(bytes, at), u32(bytes, at + 4), u32(bytes, at + 8), u32(bytes, at + 12),
                              bytes.substr(at + 16, end - at - 16)});
      at = end + 1;
    }
    file.trailing = at != bytes.size();
    return file;
  }

  static CeDeviceRoot* root_;
};

CeDeviceRoot* ProfilerTest::root_ = nullptr;

void expectRecord(const Record& got, const Record& want) {
  EXPECT_EQ(got.name, want.name);
  EXPECT_EQ(got.calls, want.calls) << want.name;
  EXPECT_EQ(got.total, want.total) << want.name;
  EXPECT_EQ(got.minimum, want.minimum) << want.name;
  EXPECT_EQ(got.maximum, want.maximum) << want.name;
}

TEST_F(ProfilerTest, CountersCollectCallsAndElapsedTicks) {
  makeTracesDirectory();
  struct Case {
    Record want;  // named after the case
    std::function<void(Profiler&, int)> run;
  };
  // Each case gets its own counter in one profiler. Runs of 3 and 5 ticks give total 8, minimum 3
  // and maximum 5. In the going-back case the second elapsed value is -10, so the minimum so far,
  // 3, is added instead, making the total 6. A run of 0x100000007 ticks keeps only its low 32
  // bits, 7.
  const Case cases[] = {
      {{0, 0, 0xFFFFFFFFu, 0, "never started"}, [](Profiler&, int) {}},
      {{2, 8, 3, 5, "runs of 3 and 5"},
       [](Profiler& p, int i) {
         for (int64_t ticks : {3, 5}) {
           p.Start(i);
           gNow += ticks;
           p.Stop(i);
         }
       }},
      {{2, 6, 3, 3, "a counter that went back counts as the minimum"},
       [](Profiler& p, int i) {
         p.Start(i);
         gNow += 3;
         p.Stop(i);
         p.Start(i);
         gNow -= 10;
         p.Stop(i);
       }},
      {{1, 7, 7, 7, "beyond 32 bits adds the low 32"},
       [](Profiler& p, int i) {
         p.Start(i);
         gNow += 0x100000007;
         p.Stop(i);
       }},
      {{0, 0, 0xFFFFFFFFu, 0, "stop without start"},
       [](Profiler& p, int i) {
         // Stop on a counter that never started leaves its initial record untouched.
         gNow += 1000;
         p.Stop(i);
       }},
      {{1, 4, 4, 4, "stop after stop"},
       [](Profiler& p, int i) {
         p.Start(i);
         gNow += 4;
         p.Stop(i);
         gNow += 100;
         // The second Stop finds the counter no longer running, so the 100 extra ticks are
         // dropped.
         p.Stop(i);
       }},
  };
  // Starting above 32 bits shows that only the differences, not the counter values themselves,
  // must fit in 32 bits.
  gNow = 0x500000000;
  Profiler profiler("counters");
  // The names point into cases, which lives until after Write; the profiler keeps only the
  // pointers.
  for (const Case& c : cases) c.run(profiler, profiler.AddCounter(c.want.name.c_str()));
  profiler.Write();
  const ProfileFile file = read("counters");
  ASSERT_TRUE(file.present);
  EXPECT_FALSE(file.trailing);
  ASSERT_EQ(file.records.size(), std::size(cases));
  for (size_t i = 0; i < std::size(cases); ++i) expectRecord(file.records[i], cases[i].want);
}

TEST_F(ProfilerTest, FileHoldsHeaderAndRecordsInCreationOrder) {
  makeTracesDirectory();
  gNow = 0x123456789;
  Profiler profiler("run.prof");
  EXPECT_EQ(Profiler::Current(), &profiler);
  const int second = profiler.AddCounter("second");
  // An empty name is kept as a record whose name is just the NUL.
  profiler.AddCounter("");
  const int first = profiler.AddCounter("first");
  // The three AddCounter calls take consecutive indexes, and the records follow creation order,
  // not the order of the names.
  EXPECT_EQ(first, second + 2);
  profiler.Start(first);
  gNow = 0x2000000FF;
  // The elapsed time is 0x2000000FF - 0x123456789 = 0xDCBA9976, which fits in 32 bits and so is
  // the total, minimum and maximum alike.
  profiler.Stop(first);
  profiler.Write();
  EXPECT_EQ(Profiler::Current(), nullptr);

  const ProfileFile file = read("run.prof");
  ASSERT_TRUE(file.present);
  EXPECT_EQ(file.magic, "JPROFILE");
  EXPECT_EQ(file.count, 3u);
  EXPECT_EQ(file.created, 0x123456789u);
  EXPECT_EQ(file.written, 0x2000000FFu);
  EXPECT_EQ(file.frequency, 1000000u);
  EXPECT_EQ(file.error, kProfilerErrorNone);
  EXPECT_EQ(file.reserved0, 0u);
  EXPECT_EQ(file.reserved1, 0u);
  EXPECT_FALSE(file.trailing);
  ASSERT_EQ(file.records.size(), 3u);
  expectRecord(file.records[0], {0, 0, 0xFFFFFFFFu, 0, "second"});
  expectRecord(file.records[1], {0, 0, 0xFFFFFFFFu, 0, ""});
  expectRecord(file.records[2], {1, 0xDCBA9976u, 0xDCBA9976u, 0xDCBA9976u, "first"});
}

// Indexes run on across profilers; an index of another profiler, or of
// counters already written, has no counter in this one.
TEST_F(ProfilerTest, IndexesOfOtherProfilersAreIgnored) {
  makeTracesDirectory();
  Profiler earlier("earlier");
  const int a = earlier.AddCounter("a");
  earlier.AddCounter("b");
  earlier.Write();
  // After Write the list is empty, so these calls find no counter and change nothing.
  earlier.Start(a);  // its counters are freed
  earlier.Stop(a);

  Profiler later("later");
  EXPECT_EQ(Profiler::Current(), &later);
  const int c = later.AddCounter("c");
  const int d = later.AddCounter("d");
  // Counter b took a + 1, so the later profiler's first index is at least a + 2.
  EXPECT_GE(c, a + 2);
  // Only c belongs to this profiler: a was the earlier profiler's, d + 1 has not been added, and
  // -1 never exists. So only c records a 5-tick run, and d stays unstarted.
  for (int index : {c, a, d + 1, -1}) {
    later.Start(index);
    gNow += 5;
    later.Stop(index);
  }
  later.Write();
  const ProfileFile file = read("later");
  ASSERT_EQ(file.records.size(), 2u);
  expectRecord(file.records[0], {1, 5, 5, 5, "c"});
  expectRecord(file.records[1], {0, 0, 0xFFFFFFFFu, 0, "d"});
}

TEST_F(ProfilerTest, UnopenedFileShowsAsErrorInTheNextWrite) {
  Profiler profiler("p");
  profiler.AddCounter("lost");
  profiler.Write();  // no \IPSM\traces yet
  EXPECT_EQ(Profiler::Current(), nullptr);
  EXPECT_FALSE(read("p").present);

  makeTracesDirectory();
  gNow = 77;
  // This write's header carries the open failure of the first write, with no counters and the new
  // write time of 77.
  profiler.Write();
  const ProfileFile file = read("p");
  ASSERT_TRUE(file.present);
  EXPECT_EQ(file.error, kProfilerErrorOpen);
  EXPECT_EQ(file.count, 0u);  // the counters went with the first write
  EXPECT_EQ(file.written, 77u);
  EXPECT_FALSE(file.trailing);

  Profiler escaping("..\\p");  // the path rules refuse ".."
  escaping.AddCounter("x");
  escaping.Write();
  // The escaping profiler leaves no file one level above traces.
  std::ifstream outside(root_->host("IPSM/p"));
  EXPECT_FALSE(outside.good());
}

TEST_F(ProfilerTest, StopwatchLogsMillisecondsToTheTraceFile) {
  setTraceLog(1);
  ASSERT_EQ(TraceLogOpen(u"t.txt"), 1);
  gNow = 0x700000000;
  StopwatchStart();
  // 1500 ticks at the frequency of 1000000 that the header test reads are 1.5 milliseconds, which
  // %f prints with six decimals.
  gNow += 1500;
  StopwatchLog("x");
  TraceClose();

  std::ifstream in(root_->host("Program Files/Vostel/t.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string want;
  // The trace file holds each character as two bytes, the character and then a zero byte, so the
  // expected text is widened the same way.
  for (char c : std::string("QueryPerformanceCounter[x] = 1.500000 milliseconds\n"))
    want += std::string{c, '\0'};
  EXPECT_EQ(bytes, want);
}

}  // namespace
