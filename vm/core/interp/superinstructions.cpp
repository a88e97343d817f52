// The fused-load pass (see superinstructions.h).
#include "vm/core/interp/superinstructions.h"

#include "vm/core/model/bytecodes.h"
#include "vm/core/model/method_access.h"

namespace {

const MethodRecord* methodOf(const VmRef* method) { return vsRef_as<MethodRecord>(*method); }

bool isArrayLoad(uint8_t op) { return op >= kOpIaload && op <= kOpSaload; }
bool isIntArith(uint8_t op) {
  return op == kOpIadd || op == kOpIsub || op == kOpImul || (op >= kOpIshl && op <= kOpIxor && (op & 1) == 0);
}
bool isWordArrayLoad(uint8_t op) { return op == kOpIaload || op == kOpFaload || op == kOpAaload; }

// The length of the array test that starts at `at` (aload m or aload_m,
// arraylength, if_icmplt), or 0; `end` is the code's length.
uint32_t arrayTestLength(const uint8_t* code, uint32_t at, uint32_t end) {
  uint32_t load = 0;
  if (at < end && code[at] >= kOpAload0 && code[at] <= kOpAload3) load = 1;
  if (at + 1 < end && code[at] == kOpAload) load = 2;
  if (load == 0 || at + load + 4 > end) return 0;
  return code[at + load] == kOpArraylength && code[at + load + 1] == kOpIfIcmplt ? load + 4 : 0;
}

// The length of the comparison with a local that starts at `at` (iload m
// or iload_m; iconst_m1 .. iconst_5 and iadd or isub, or neither;
// if_icmpeq .. if_icmple), or 0; `end` is the code's length.
uint32_t localTestLength(const uint8_t* code, uint32_t at, uint32_t end) {
  uint32_t load = 0;
  if (at < end && code[at] >= kOpIload0 && code[at] <= kOpIload3) load = 1;
  if (at + 1 < end && code[at] == kOpIload) load = 2;
  if (load == 0) return 0;
  uint32_t test = at + load;
  if (test + 2 < end && code[test] >= kOpIconstM1 && code[test] <= kOpIconst5 &&
      (code[test + 1] == kOpIadd || code[test + 1] == kOpIsub))
    test += 2;
  if (test + 3 > end || code[test] < kOpIfIcmpeq || code[test] > kOpIfIcmple) return 0;
  return test + 3 - at;
}

// Whether the instructions at `at` push a double that a dadd, dsub, dmul or
// ddiv right after them takes (with the value below it) and that the
// dload_arith handler reads itself: aload m, getfield; or aload m (or
// aload_m), iload k, daload.
bool pushesPairedOperand(const uint8_t* code, uint32_t at, uint32_t end) {
  if (at + 6 <= end && code[at] == kOpAload && code[at + 2] == kOpGetfield)
    return vsBytecodes_isDoubleArith(code[at + 5]);
  uint32_t load = 0;
  if (at < end && code[at] >= kOpAload0 && code[at] <= kOpAload3) load = at + 1;
  if (at + 1 < end && code[at] == kOpAload) load = at + 2;
  return load != 0 && load + 4 <= end && code[load] == kOpIload && code[load + 2] == kOpDaload &&
         vsBytecodes_isDoubleArith(code[load + 3]);
}

}  // namespace

uint8_t vsMethod_fusedLoadAt(const VmRef* method, uint32_t bci) {
  const MethodRecord* m = methodOf(method);
  const uint32_t end = m->codeLength;
  const uint8_t* code = m->code;
  if (bci + 2 >= end) return 0;
  const uint8_t next = code[bci + 2];
  if (code[bci] == kOpIload) {
    if (arrayTestLength(code, bci + 2, end) != 0) return kOpIloadLengthBranch;
    if (localTestLength(code, bci + 2, end) != 0) return kOpIloadCompareBranch;
    if (isArrayLoad(next)) return kOpIloadArrayLoad;
    if (next == kOpDup2 && bci + 3 < end && isArrayLoad(code[bci + 3])) return kOpIloadArrayLoad;
    if (next >= kOpIconstM1 && next <= kOpIconst5 && bci + 4 < end &&
        (code[bci + 3] == kOpIadd || code[bci + 3] == kOpIsub) && isWordArrayLoad(code[bci + 4]))
      return kOpIloadOffsetArrayLoad;
  }
  if (code[bci] == kOpIload && isIntArith(next)) return kOpIloadIntArith;
  if (code[bci] == kOpBipush && isIntArith(next)) return kOpBipushIntArith;
  if (code[bci] == kOpSipush && bci + 3 < end && isIntArith(code[bci + 3])) return kOpSipushIntArith;
  if (code[bci] == kOpAload && next == kOpGetfield && bci + 5 <= end) return kOpAloadGetfield;
  if (code[bci] == kOpAload && next == kOpIload && bci + 5 < end && code[bci + 4] == kOpDup2 &&
      code[bci + 5] == kOpDaload)
    return kOpAloadDaloadUpdate;
  if (code[bci] == kOpAload && next == kOpDup && bci + 6 <= end && code[bci + 3] == kOpGetfield)
    return kOpAloadGetfield;
  if (code[bci] == kOpDload && vsBytecodes_isDoubleArith(next)) return kOpDloadArith;
  if (code[bci] == kOpDload && next == kOpDload && bci + 4 < end && vsBytecodes_isDoubleArith(code[bci + 4]))
    return kOpDloadArith;
  if (code[bci] == kOpDload && pushesPairedOperand(code, bci + 2, end)) return kOpDloadArith;
  return 0;
}

void vsMethod_fuseLoads(const VmRef* method) {
  const uint32_t end = methodOf(method)->codeLength;
  for (uint32_t bci = 0; bci < end;) {
    const int32_t length = vsBytecodes_lengthAt(method, bci);
    if (length <= 0 || length == kLengthNotAllowed) return;
    const uint8_t fused = vsMethod_fusedLoadAt(method, bci);
    if (fused != 0) vsRef_as<MethodRecord>(*method)->code[bci] = fused;
    bci += static_cast<uint32_t>(length);
  }
}
