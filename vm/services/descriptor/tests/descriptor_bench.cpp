// Opening a JAD of 80,000 attributes (and of 10,000 and 160,000) and
// merging two such descriptors, over a work area as the launcher gives the
// service. Half of the second
// descriptor's keys are the first's, so the merge replaces as many values as
// it appends nodes; a third case repeats every key of the JAD once.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "ce/substrate/low_memory.h"
#include "vm/services/descriptor/descriptor.h"
#include "vm/services/descriptor/descriptor_env.h"

namespace {

constexpr int32_t kAttributes = 80000;
constexpr uint32_t kWorkBytes = 64u << 20;

// "MIDlet-Bench-<first + i>: value <i>" for i in [0, count), each line twice
// when repeated.
std::string jadText(int32_t first, int32_t count, bool repeated) {
  std::string text = "MIDlet-Name: Bench\nMIDlet-Version: 1.0\nMIDlet-Vendor: Vostel\n";
  char line[64];
  for (int32_t i = 0; i < count; ++i) {
    const int n = std::snprintf(line, sizeof line, "MIDlet-Bench-%d: value %d\n", first + i, i);
    text.append(line, static_cast<size_t>(n));
    if (repeated) text.append(line, static_cast<size_t>(n));
  }
  return text;
}

class WorkArea {
 public:
  WorkArea() : area_(vsLow_alloc(kWorkBytes)) {
    int32_t error = 0;
    env_ = area_ != nullptr ? OamsEnvInitialize(static_cast<int32_t>(kWorkBytes), area_, &error) : -1;
  }
  ~WorkArea() {
    if (env_ != -1) OamsEnvFinalize(env_);
    vsLow_free(area_);
  }
  OamsHandle env() const { return env_; }

  OamsHandle open(const std::string& text) const {
    int32_t error = 0;
    return OamsJadOpen(env_, static_cast<int32_t>(text.size()), text.data(), nullptr, &error);
  }

 private:
  void* area_;
  OamsHandle env_;
};

void openJad(benchmark::State& state, int32_t attributes, bool repeated) {
  const std::string text = jadText(0, attributes, repeated);
  WorkArea work;
  if (work.env() == -1) {
    state.SkipWithError("no work area");
    return;
  }
  for (auto _ : state) {
    const OamsHandle jad = work.open(text);
    if (jad == -1) {
      state.SkipWithError("the JAD did not open");
      return;
    }
    OamsDescriptorClose(work.env(), jad);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(text.size()));
}

void BM_OpenJad80000(benchmark::State& state) { openJad(state, kAttributes, false); }
BENCHMARK(BM_OpenJad80000)->Unit(benchmark::kMillisecond);

void BM_OpenJad80000EachKeyTwice(benchmark::State& state) { openJad(state, kAttributes, true); }
BENCHMARK(BM_OpenJad80000EachKeyTwice)->Unit(benchmark::kMillisecond);

// The time of 10,000 and 160,000 attributes: near 16 to 1 while the key
// index grows with the list.
void BM_OpenJad(benchmark::State& state) { openJad(state, static_cast<int32_t>(state.range(0)), false); }
BENCHMARK(BM_OpenJad)->Arg(10000)->Arg(160000)->Unit(benchmark::kMillisecond);

void BM_Merge80000(benchmark::State& state) {
  WorkArea work;
  const OamsHandle jad = work.open(jadText(0, kAttributes, false));
  const OamsHandle manifest = work.open(jadText(kAttributes / 2, kAttributes, false));
  if (jad == -1 || manifest == -1) {
    state.SkipWithError("the descriptors did not open");
    return;
  }
  for (auto _ : state) {
    int32_t error = 0;
    const OamsHandle merged = OamsDescriptorMerge(work.env(), jad, manifest, &error);
    if (merged == -1) {
      state.SkipWithError("the merge failed");
      return;
    }
    OamsDescriptorClose(work.env(), merged);
  }
  OamsDescriptorClose(work.env(), manifest);
  OamsDescriptorClose(work.env(), jad);
}
BENCHMARK(BM_Merge80000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
