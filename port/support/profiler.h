// Profiler: named counters that time code paths on the performance
// counter, written once to the file "\IPSM\traces\<name>", and a stopwatch
// that logs one elapsed time to the trace file. An instrument to link in
// while measuring; nothing in the programs calls it.
//
// A counter collects its calls and the counter ticks between each Start and
// the Stop after it: their total, minimum and maximum, 32 bits each (the
// low 32 bits of an elapsed time; 71 minutes of microseconds). Counter
// indexes come from one sequence of the process starting at 0, so every
// counter ever added has its own; Start and Stop of an index with no
// counter in this profiler's list, and Stop of a counter that is not
// running, do nothing.
//
// Write saves the counters and then frees them, whether the file was
// written or not: a profiler is written once, and a second Write writes a
// header with no counters, which carries the error of the first. The error
// field holds the state before this write, so a failure shows in the next
// file.
//
// File layout, little-endian, 32-bit fields (a 64-bit counter is its low
// half, then its high half):
//
//   header, 48 bytes
//     0 magic "JPROFILE" (no terminator)     8 number of counter records
//    12 reserved                             16 counter at construction
//    24 counter at this write                32 counter frequency
//    40 error before this write (ProfilerError)   44 reserved
//   then per counter, in the order of creation
//     0 calls   4 total ticks   8 minimum ticks   12 maximum ticks
//    16 name and its terminating NUL
//
// A never started counter has calls 0, total 0, minimum 0xFFFFFFFF and
// maximum 0.
//
// Invariants: one profiler is current at a time (the last constructed,
// until it is written or destroyed). A profiler and the stopwatch are used
// from one thread. Counter names stay owned by the caller and must outlive
// Write.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// The error state of a profiler, one table.
enum ProfilerError : uint32_t {
  kProfilerErrorNone = 0,
  kProfilerErrorOpen = 1,    // the file could not be opened
  kProfilerErrorHeader = 2,  // the header could not be written
};

struct ProfilerFileHeader {
  char magic[8];
  uint32_t count;
  uint32_t reserved0;
  uint32_t createdLow;
  uint32_t createdHigh;
  uint32_t writtenLow;
  uint32_t writtenHigh;
  uint32_t frequencyLow;
  uint32_t frequencyHigh;
  uint32_t error;
  uint32_t reserved1;
};
static_assert(sizeof(ProfilerFileHeader) == 48, "profiler header: 48 bytes");
static_assert(offsetof(ProfilerFileHeader, count) == 8 && offsetof(ProfilerFileHeader, createdLow) == 16 &&
                  offsetof(ProfilerFileHeader, writtenLow) == 24 &&
                  offsetof(ProfilerFileHeader, frequencyLow) == 32 &&
                  offsetof(ProfilerFileHeader, error) == 40,
              "profiler header fields");

// A counter record of the file, before its name.
struct ProfilerCounterRecord {
  uint32_t calls;
  uint32_t total;
  uint32_t minimum;
  uint32_t maximum;
};
static_assert(sizeof(ProfilerCounterRecord) == 16 && offsetof(ProfilerCounterRecord, total) == 4 &&
                  offsetof(ProfilerCounterRecord, minimum) == 8 &&
                  offsetof(ProfilerCounterRecord, maximum) == 12,
              "profiler counter record");

class Profiler {
 public:
  // Makes this profiler the current one; the file will be
  // "\IPSM\traces\" followed by fileName (narrow text).
  explicit Profiler(const char* fileName);
  ~Profiler();
  Profiler(const Profiler&) = delete;
  Profiler& operator=(const Profiler&) = delete;

  // A new counter named name; its index.
  int AddCounter(const char* name);
  void Start(int index);
  void Stop(int index);
  // Writes the file and frees the counters.
  void Write();

  // The current profiler, or null.
  static Profiler* Current();

 private:
  struct Counter {
    ProfilerCounterRecord record;
    const char* name;
    int index;
    bool running;
    int64_t start;
  };
  Counter* find(int index);

  std::string fileName_;
  std::vector<Counter> counters_;  // in the order of creation, so by index
  ProfilerFileHeader header_;
};

// Remembers the performance counter.
void StopwatchStart();
// Logs "QueryPerformanceCounter[name] = <ms> milliseconds" with the time
// since StopwatchStart to the trace file.
void StopwatchLog(const char* name);
