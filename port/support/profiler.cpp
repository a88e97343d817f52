// Profiler and stopwatch (see profiler.h).
#include "port/support/profiler.h"

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "ce/core/clock.h"
#include "ce/fs/file.h"
#include "port/support/strconv.h"
#include "port/trace.h"

// The header and records are written as their images.
static_assert(__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__, "profiler files are little-endian");

namespace {

// Holds the profiler that Current returns. Each constructor replaces it, and only the profiler
// stored here can clear it.
std::atomic<Profiler*> gCurrent{nullptr};
// One index sequence serves the whole process, so indexes never repeat across profilers and each
// profiler's list grows in index order.
std::atomic<int> gNextIndex{0};
int64_t gStopwatchStart = 0;

constexpr char kMagic[8] = {'J', 'P', 'R', 'O', 'F', 'I', 'L', 'E'};

// Gives 0 when the query fails, so a failed read looks like counter time zero.
int64_t lCounter() {
  LARGE_INTEGER count;
  return QueryPerformanceCounter(&count) ? count.QuadPart : 0;
}

int64_t lFrequency() {
  LARGE_INTEGER frequency;
  return QueryPerformanceFrequency(&frequency) ? frequency.QuadPart : 0;
}

// Splits a 64-bit value into the two halves the file stores: 0x123456789 becomes low 0x23456789
// and high 1.
void lSplit(int64_t value, uint32_t* low, uint32_t* high) {
  *low = static_cast<uint32_t>(value);
  *high = static_cast<uint32_t>(static_cast<uint64_t>(value) >> 32);
}

}  // namespace

// header_{} zeroes every field, so the count, the write time and both reserved fields start at 0.
Profiler::Profiler(const char* fileName) : fileName_(fileName), header_{} {
  std::memcpy(header_.magic, kMagic, sizeof kMagic);
  lSplit(lFrequency(), &header_.frequencyLow, &header_.frequencyHigh);
  lSplit(lCounter(), &header_.createdLow, &header_.createdHigh);
  header_.error = kProfilerErrorNone;
  gCurrent.store(this);
}

Profiler::~Profiler() {
  Profiler* self = this;
  // Clears the current profiler only while it is still this one, so destroying an older profiler
  // leaves a newer current one in place.
  gCurrent.compare_exchange_strong(self, nullptr);
}

Profiler* Profiler::Current() { return gCurrent.load(); }

int Profiler::AddCounter(const char* name) {
  const int index = gNextIndex.fetch_add(1);
  // Minimum starts at 0xFFFFFFFF so that the first run's elapsed ticks become the minimum.
  counters_.push_back(Counter{{0, 0, 0xFFFFFFFFu, 0}, name, index, false, 0});
  return index;
}

Profiler::Counter* Profiler::find(int index) {
  // The binary search by index relies on counters_ being appended in increasing index order.
  const auto at = std::lower_bound(counters_.begin(), counters_.end(), index,
                                   [](const Counter& counter, int wanted) { return counter.index < wanted; });
  return at != counters_.end() && at->index == index ? &*at : nullptr;
}

void Profiler::Start(int index) {
  Counter* counter = find(index);
  if (counter == nullptr) return;
  // A call counts at Start, so a Start with no Stop after it adds a call but no ticks. A second
  // Start before Stop restarts the timing.
  ++counter->record.calls;
  counter->running = true;
  counter->start = lCounter();
}

void Profiler::Stop(int index) {
  // The counter is read before the lookup, so the search time is not counted as part of the run.
  const int64_t now = lCounter();
  Counter* counter = find(index);
  if (counter == nullptr || !counter->running) return;
  const int64_t elapsed = now - counter->start;
  // A counter that went back counts as the shortest run so far.
  const uint32_t ticks = elapsed < 0 ? counter->record.minimum : static_cast<uint32_t>(elapsed);
  ProfilerCounterRecord& record = counter->record;
  // The total wraps modulo 2^32, like each elapsed value: a run of 0x100000007 ticks adds 7.
  record.total += ticks;
  record.minimum = std::min(record.minimum, ticks);
  record.maximum = std::max(record.maximum, ticks);
  counter->running = false;
  counter->start = 0;
}

void Profiler::Write() {
  // The count and the write time go into the header before it is written. The error field keeps
  // the previous state because it changes only after the header write.
  header_.count = static_cast<uint32_t>(counters_.size());
  lSplit(lCounter(), &header_.writtenLow, &header_.writtenHigh);
  const std::u16string path = u"\\IPSM\\traces\\" + StringToWString(fileName_);
  if (FILE* file = _wfopen(path.c_str(), u"wb")) {
    // Only the first failure is recorded; a later failure never overwrites an earlier error.
    if (fwrite(&header_, sizeof header_, 1, file) != 1 && header_.error == kProfilerErrorNone)
      header_.error = kProfilerErrorHeader;
    for (const Counter& counter : counters_) {
      fwrite(&counter.record, sizeof counter.record, 1, file);
      // Each name is written with its NUL, so a reader finds the end of a record at the first NUL
      // after its 16 fixed bytes.
      fwrite(counter.name, std::strlen(counter.name) + 1, 1, file);
      fflush(file);
    }
    fclose(file);
  } else if (header_.error == kProfilerErrorNone) {
    header_.error = kProfilerErrorOpen;
  }
  // The profiler stops being current and its counters are freed whether or not the file opened.
  // Swapping with an empty vector also releases the vector's storage.
  Profiler* self = this;
  gCurrent.compare_exchange_strong(self, nullptr);
  std::vector<Counter>().swap(counters_);
}

void StopwatchStart() { gStopwatchStart = lCounter(); }

void StopwatchLog(const char* name) {
  // Ticks divided by the frequency give seconds, and times 1000 give milliseconds: 1500 ticks at
  // 1000000 per second log 1.500000.
  const double elapsed = static_cast<double>(lCounter() - gStopwatchStart);
  TracePrintfA("QueryPerformanceCounter[%s] = %f milliseconds\n", name,
               elapsed / static_cast<double>(lFrequency()) * 1000);
}
