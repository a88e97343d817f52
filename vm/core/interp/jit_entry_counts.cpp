// The branch-target counter (see jit_entry_counts.h).
#include "vm/core/interp/jit_entry_counts.h"

#include "vm/core/bytecode/bci_tables.h"
#include "vm/core/bytecode/bytecode_closure.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/vm_globals.h"

namespace {

// An exception-table entry is four shorts: start, end, handler, catch type.
constexpr int32_t kHandlerEntryShorts = 4;
// Index of the handler short within an entry, so entry i's handler start sits at element i + 2.
constexpr int32_t kHandlerField = 2;

// Walked once over the code by vsBytecodes_iterate, with this closure's callbacks adding one to
// the counts array for each edge they see and recording the monitorenter count and the local-0
// flag on the side.
class EntryCounter : public vsBytecodeClosure {
 public:
  explicit EntryCounter(const VmRef* counts) {
    vsHandle_pushCopy(&this->counts, counts);
    // Only the control flow matters: string constants stay unresolved.
    resolvesStrings = false;
  }
  VmHandle counts;
  int32_t monitorEnters = 0;
  bool storesLocalZero = false;

  // Every instruction: the edge into the next one, when control falls
  // through.
  int32_t prolog() override {
    // The fall-through edge only goes in when the instruction has a valid length and its opcode
    // can fall through; a 3-byte instruction at bci 10 adds one to counts[13].
    const MethodRecord* m = vsRef_as<MethodRecord>(method.object);
    const int32_t length = vsBytecodes_lengthAt(&method.object, bci);
    if (length > 0 && length != kLengthNotAllowed && vsBytecodes_canFallThrough(m->code[bci]))
      count(static_cast<int64_t>(bci) + length);
    return 0;
  }
  int32_t branchIf(int32_t, int32_t target) override { return count(target); }
  int32_t branchIfIntCompare(int32_t, int32_t target) override { return count(target); }
  int32_t branchIfRefCompare(int32_t, int32_t target) override { return count(target); }
  int32_t branchAlways(int32_t target) override { return count(target); }
  int32_t monitorEnter() override {
    ++monitorEnters;
    return 0;
  }
  int32_t storeLocal(int32_t, uint32_t index) override {
    // Sticky: once any store names local 0, later stores cannot clear the flag.
    storesLocalZero = storesLocalZero || index == 0;
    return 0;
  }
  int32_t incrementLocal(uint32_t index, int32_t) override {
    storesLocalZero = storesLocalZero || index == 0;
    return 0;
  }
  int32_t tableSwitch(uint32_t table, int32_t defaultTarget, int32_t low, int32_t high) override {
    count(defaultTarget);
    // Computed in 64 bits so that low = INT32_MIN, high = INT32_MAX cannot overflow; high < low
    // gives no entries and the loop adds nothing.
    const int64_t entries = int64_t{high} - low + 1;
    // Jump offsets start 12 bytes past the table address, 4 bytes apart: with low 1 and high 3,
    // the entries sit at table + 12, + 16 and + 20.
    for (int64_t k = 0; k < entries; ++k) countWord(table + 12 + 4 * static_cast<uint32_t>(k));
    return 0;
  }
  int32_t lookupSwitch(uint32_t table, int32_t defaultTarget, int32_t pairs) override {
    count(defaultTarget);
    // Each lookup pair is 8 bytes {match, offset}; the offset word of pair k lies at table + 12 +
    // 8k.
    for (int32_t k = 0; k < pairs; ++k) countWord(table + 12 + 8 * static_cast<uint32_t>(k));
    return 0;
  }

  int32_t count(int64_t target) {
    IntArray* a = vsRef_as<IntArray>(counts.object);
    // Negative targets and targets at or past the code length are dropped, so a stray offset never
    // writes outside the array.
    if (target >= 0 && target < a->length) ++a->elements[target];
    return 0;
  }

 private:
  // A switch offset word (machine order) relative to the switch's bci.
  void countWord(uint32_t at) {
    // The word read is relative to the switch's own bci; vsBytecodes_target turns it into the
    // absolute target.
    count(vsBytecodes_target(bci, vsMethod_codeIntAt(vsRef_as<MethodRecord>(method.object), at)));
  }
};

}  // namespace

VmRef jitCompiler_countEntries(const VmRef* method, int32_t* monitorEnters, bool* storesLocalZero) {
  const uint32_t length = vsRef_as<MethodRecord>(*method)->codeLength;
  VmHandle counts;
  // One int per code byte, all starting at 0.
  vsHandle_push(&counts, vsJavaHeap_newIntArray(static_cast<int32_t>(length)));
  VmRef result = 0;
  // On a failed allocation the result stays null and the out-parameters are left untouched.
  if (counts.object != 0) {
    EntryCounter counter(&counts.object);
    // The method's entry counts as one edge into bci 0.
    counter.count(0);
    vsBytecodes_iterate(method, 0, length, &counter);
    const ShortArray* table = vsRef_as<ShortArray>(vsMethod_exceptionTable(vsRef_as<MethodRecord>(*method)));
    for (int32_t i = 0; table != nullptr && i + kHandlerEntryShorts <= table->length; i += kHandlerEntryShorts)
      counter.count(static_cast<uint16_t>(table->elements[i + kHandlerField]));
    // A pending exception yields null, yet both out-parameters are still written.
    if (!vsException_isPending()) result = counts.object;
    if (monitorEnters != nullptr) *monitorEnters = counter.monitorEnters;
    if (storesLocalZero != nullptr) *storesLocalZero = counter.storesLocalZero;
  }
  vsHandle_close(&counts);
  return result;
}
