// The compile policy's start (see jit_policy.h).
#include "vm/core/interp/jit_policy.h"

#include "ce/substrate/vm_sections.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_marking.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"

namespace {

struct PolicyState {
  uint32_t startLow;
  uint32_t startHigh;
};

VS_VMBSS(PolicyState) policy = {};

// The whole-heap collections a compiled method may go without running
// before its code is taken back.
constexpr uint32_t kCompiledCodeGenerations = 2;

// The collector's call for every compiled block its marking reaches: in a
// whole-heap collection that is neither for an allocation nor a native's
// request, one more generation; at the third, the owning method (when it
// still enters this block) goes back to its default entry, and the block
// is freed once nothing refers to it.
void ageOrUnlink(VmRef block) {
  if (vsJavaHeap.collectionStart != vsVmGlobals.heapLow || vsGC_state.forAllocation != 0 ||
      vsGC_state.requestedByNative != 0)
    return;
  const uint32_t age = vsCompiledCode_age(block);
  if (age < kCompiledCodeGenerations) {
    vsCompiledCode_setAge(block, age + 1);
    return;
  }
  const VmRef owner = *vsRef_as<VmRef>(block + kCompiledCodeOwnerOffset);
  if (owner == 0) return;
  MethodRecord* method = vsRef_as<MethodRecord>(owner);
  if (*method->entryWord.get() == block) jitEntry_reset(method);
}

}  // namespace

void jitPolicy_init(uint64_t nowMillis) {
  policy.startLow = static_cast<uint32_t>(nowMillis);
  policy.startHigh = static_cast<uint32_t>(nowMillis >> 32);
  VmFlagValues& flags = vsVmFlags();
  flags.JITControl_Flags = 3;
  flags.JITControl_MaxAppStartTicks = 0;
  flags.JITControl_MinCompilationInterval = 40;
  flags.CompilationAbstinenceTicks = 0;
  vsJit_setCollectorCalls(ageOrUnlink);
}

uint64_t jitPolicy_startTime() { return (uint64_t{policy.startHigh} << 32) | policy.startLow; }
