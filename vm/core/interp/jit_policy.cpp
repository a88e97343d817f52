// The compile policy's start (see jit_policy.h).
#include "vm/core/interp/jit_policy.h"

#include "ce/substrate/vm_sections.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_marking.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/core/threads/service_calls.h"

namespace {

// Times are held as two 32-bit halves; joined puts them back into one 64-bit value.
struct PolicyState {
  uint32_t startLow;
  uint32_t startHigh;
  uint32_t lastCompileLow;   // end of the last compilation, successful or not
  uint32_t lastCompileHigh;
  int32_t compileCountdown;  // yield points still to skip
  uint32_t logNext;          // the interpretation log's next slot
  JitMoves moves;            // frames moved into compiled code at a yield point
};

// Zero-filled, so jitPolicy_startTime answers 0 and the last compile time reads as 0 until they
// are set.
VS_VMBSS(PolicyState) policy = {};

// The whole-heap collections a compiled method may go without running
// before its code is taken back.
constexpr uint32_t kCompiledCodeGenerations = 2;

// The collector's call for every compiled block its marking reaches: in a
// whole-heap compacting collection that is neither for an allocation nor a
// native's request, one more generation (the non-moving full collection
// frees nothing of the heap's part and leaves the ages alone); at the third, the owning method (when it
// still enters this block) goes back to its default entry, and the block
// is freed once nothing refers to it.
void ageOrUnlink(VmRef block) {
  const GcState& s = vsGC_state;
  // Only a whole-heap collection (starting at heapLow) that is moving and raised neither for an
  // allocation nor by a native ages blocks; any other collection leaves every age as it is.
  if (vsJavaHeap.collectionStart != vsVmGlobals.heapLow || s.nonMoving != 0 || s.forAllocation != 0 ||
      s.requestedByNative != 0)
    return;
  const uint32_t age = vsCompiledCode_age(block);
  // Ages go 0 to 1 to 2; at the third qualifying collection the age is 2, no longer below
  // kCompiledCodeGenerations, so the block is unlinked.
  if (age < kCompiledCodeGenerations) {
    vsCompiledCode_setAge(block, age + 1);
    return;
  }
  const VmRef owner = *vsRef_as<VmRef>(block + kCompiledCodeOwnerOffset);
  // A block with no owner is just left unreached.
  if (owner == 0) return;
  MethodRecord* method = vsRef_as<MethodRecord>(owner);
  // Reset only when the method still enters this very block; a method whose entry word now holds
  // some other word keeps its entry.
  if (*method->entryWord.get() == block) jitEntry_reset(method);
}

VS_VMBSS(JitCompileCall) compileCall{};
VS_VMBSS(JitPolicyClock) policyClock{};

int64_t now() { return policyClock != nullptr ? policyClock() : vsOs_currentTimeMillis(); }

// For example high 1 and low 5 give 2^32 + 5.
int64_t joined(uint32_t low, uint32_t high) { return static_cast<int64_t>((uint64_t{high} << 32) | low); }

}  // namespace

void jitPolicy_init(uint64_t nowMillis) {
  policy.startLow = static_cast<uint32_t>(nowMillis);
  policy.startHigh = static_cast<uint32_t>(nowMillis >> 32);
  VmFlagValues& flags = vsVmFlags();
  flags.JITControl_Flags = 3;
  flags.JITControl_MaxAppStartTicks = 0;
  flags.JITControl_MinCompilationInterval = 40;
  flags.CompilationAbstinenceTicks = 0;
  // From here on the collector calls ageOrUnlink for each compiled block it reaches.
  vsJit_setCollectorCalls(ageOrUnlink);
  vsJit_heapWords.startupNoCompile = 0;
}

uint64_t jitPolicy_startTime() { return (uint64_t{policy.startHigh} << 32) | policy.startLow; }

void jitPolicy_setThrottled() { vsJit_heapWords.throttled = 1; }

void jitPolicy_updateThrottle() {
  const VmFlagValues& flags = vsVmFlags();
  // Once set, throttling never clears; without bit value 2 the start-up timer never sets it.
  if (vsJit_heapWords.throttled != 0 || (flags.JITControl_Flags & 2) == 0) return;
  // With JITControl_MaxAppStartTicks at 0 (as jitPolicy_init leaves it), the first call throttles
  // at once, since the elapsed time is at least 0.
  if (now() - joined(policy.startLow, policy.startHigh) >= int64_t{flags.JITControl_MaxAppStartTicks})
    vsJit_heapWords.throttled = 1;
}

int32_t jitPolicy_decide(MethodRecord* method) {
  const VmFlagValues& flags = vsVmFlags();
  const int32_t length = method->codeLength;
  if (flags.UseCompiler == 0 || jitEntry_hasSpecialEntry(method) ||
      length > flags.MaxMethodToCompile || length < flags.MinMethodToCompile) {
    // A refusal is made permanent by the never-compile entry; the low-memory case below only
    // answers 0 and leaves the entry alone, so the method is asked again.
    jitEntry_setInterpreted(method);
    return 0;
  }
  if (static_cast<int64_t>(vsJavaHeap_freeMemory()) < static_cast<int64_t>(flags.RequisiteFreeMemoryToCompile))
    return 0;
  if (vsJit_heapWords.throttled == 0 || flags.JITControl_MinCompilationInterval == 0) return 1;
  // With an interval of 40 and the last compile ending at 1000, now = 1030 answers 0 and now =
  // 1040 answers 1.
  return now() - joined(policy.lastCompileLow, policy.lastCompileHigh) >=
                 int64_t{flags.JITControl_MinCompilationInterval}
             ? 1
             : 0;
}

int32_t jitPolicy_onCountedCall(MethodRecord* method) {
  const uint32_t stub = vsMethodEntry_stubOfWord(*method->entryWord.get());
  // A zero stub means the entry word is no ladder stub, so there is nothing to count.
  if (stub == kMethodStubCompileOnCall) return -1;
  if (stub == 0) return 0;
  if (stub <= kMethodCountingStubs) {
    // Stubs 1..kMethodCountingStubs each step one rung up; the last counting stub moves on to the
    // stub after it, whose next counted call reaches jitPolicy_decide.
    vsMethod_setEntryAddress(method, vsMethodEntry_stubAddress(stub + 1));
    return 0;
  }
  return jitPolicy_decide(method) == 1 ? -1 : 0;
}

void jitPolicy_stubDecision() {
  MethodRecord* method = vsRef_as<MethodRecord>(vsVmGlobals.stubDecisionMethod);
  if (jitPolicy_decide(method) == 1) {
    // Clearing the countdown lets the very next yield point take the request rather than skip it.
    policy.compileCountdown = 0;
    vsVmGlobals.stubDecisionResult = 1;
  } else {
    vsVmGlobals.stubDecisionResult = 0;
  }
}

void jitPolicy_setCompileCall(JitCompileCall call) { compileCall = call; }

int32_t jitPolicy_onYieldPoint(MethodRecord* method, uint32_t bci) {
  const JitHeapWords& words = vsJit_heapWords;
  if (vsVmFlags().UseCompiler == 0 || words.compilePermitted == 0 || words.startupNoCompile != 0) return 0;
  if (policy.compileCountdown > 0) {
    policy.compileCountdown -= 1;
    return 0;
  }
  jitPolicy_updateThrottle();
  // The counted-call step also climbs the ladder here, so a yield point with the method on top
  // advances it like a call.
  if (method == nullptr || jitPolicy_onCountedCall(method) != -1) return 0;
  int32_t installed = 0;
  if (compileCall != nullptr)
    installed = compileCall(method, bci);
  else
    jitEntry_setInterpreted(method);
  // The end time and the countdown are set after every attempt, whether or not it installed, so
  // the interval and the abstinence apply to failures too.
  const uint64_t end = static_cast<uint64_t>(now());
  policy.lastCompileLow = static_cast<uint32_t>(end);
  policy.lastCompileHigh = static_cast<uint32_t>(end >> 32);
  policy.compileCountdown = vsVmFlags().CompilationAbstinenceTicks;
  return installed;
}

VmWord jitPolicy_moveInEntry(const MethodRecord* method, uint32_t bci) {
  if (!vsMethod_isCompiled(method)) return 0;
  const VmRef block = *method->entryWord.get();
  const int32_t pc = jitReloc_findBci(block, bci);
  if (pc < 0) return 0;
  policy.moves.all += 1;
  if (bci != 0) policy.moves.pastEntry += 1;
  // The entry lies pc bytes past the block's head; the moves tally only answers that are not 0.
  return block + kCompiledCodeHeadBytes + static_cast<uint32_t>(pc);
}

bool jitPolicy_yieldIsCallers(const MethodRecord* method, uint32_t bci) {
  return !vsMethod_isCompiled(method) || jitReloc_findBci(*method->entryWord.get(), bci) >= 0;
}

JitMoves jitPolicy_moves() { return policy.moves; }

void jitPolicy_logInterpreted(MethodRecord* method) {
  const uint32_t slot = policy.logNext;
  vsRoot(static_cast<Root>(kRootInterpretationLog + slot)) = vsRef_of(method);
  // The index wraps to 0 after the last slot, overwriting the oldest method.
  policy.logNext = (slot + 1) % kInterpretationLogSlots;
}

MethodRecord* jitCompiler_recentUncompiled() {
  int32_t searched = vsVmFlags().InterpretationLogSize;
  if (searched < 0) searched = 0;
  if (searched > kInterpretationLogSlots) searched = kInterpretationLogSlots;
  for (int32_t back = 1; back <= searched; ++back) {
    // Adding kInterpretationLogSlots keeps the unsigned subtraction from wrapping: with logNext 0
    // and back 1, the slot is the last one.
    const uint32_t slot = (policy.logNext + kInterpretationLogSlots - back) % kInterpretationLogSlots;
    MethodRecord* method = vsRoot_as<MethodRecord>(static_cast<Root>(kRootInterpretationLog + slot));
    if (method != nullptr && !jitEntry_hasSpecialEntry(method) && !vsMethod_isCompiled(method)) return method;
  }
  return nullptr;
}

void jitPolicy_setClock(JitPolicyClock clock) { policyClock = clock; }
