// The ARM assembler (see arm_assembler.h).
#include "vm/compiler/arm_assembler.h"

#include <cstddef>

#include "ce/substrate/fatal.h"
#include "vm/core/interp/vm_errors.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"

namespace {

// armAsm_freeSpace is the gap between the relocation writer's position and pos, less
// kFreeSpaceReserve. armAsm_emit stores a word only while that result is at least this, so the raw
// gap must be 30 bytes or more. Below that, pos still advances, so code size keeps being counted
// even though no word is written.
constexpr int32_t kEmitFreeSpace = 12;  // words are stored only while this much is free
// armAsm_bindAt and armAsm_patchImmediate rewrite words only while free space is at least this, a
// raw gap of 26 bytes.
constexpr int32_t kPatchFreeSpace = 8;  // patches only while this much is free
constexpr int32_t kFreeSpaceReserve = 18;

// Fields of a literal's int[].
enum LiteralField : int32_t { kPlaced, kLabel, kAddend, kValue, kIsReference, kLiteralFields };
// Slots of a literal record.
enum LiteralSlot : int32_t { kLiteralInts, kLiteralNext, kLiteralReference, kLiteralSlots };

// The VM globals words that loadVmConstant may load from: the routine
// tables and their neighbours.
constexpr uint32_t kVmConstantsStart = 0x4A0;
constexpr uint32_t kVmConstantsEnd = 0x540;
// The build fails if helperRoutines moves away from the scan start or VmGlobals ends before the
// scan end, so armAsm_loadVmConstant never reads outside the struct.
static_assert(kVmConstantsEnd <= sizeof(VmGlobals) &&
              offsetof(VmGlobals, helperRoutines) == kVmConstantsStart);

// position is a byte offset from the first instruction, past the code object's header, so pos and
// label positions step by 4.
uint32_t* codeWord(const ArmAssembler* a, int32_t position) {
  return vsRef_as<uint32_t>(*a->code + kCompiledCodeHeadBytes + static_cast<uint32_t>(position));
}

// The record is the Object[kLiteralSlots] built by findOrCreateLiteral.
VmRef slotOf(VmRef literal, LiteralSlot slot) { return vsRef_as<ObjectArray>(literal)->elements[slot]; }
int32_t* intsOf(VmRef literal) { return vsRef_as<IntArray>(slotOf(literal, kLiteralInts))->elements; }

// The word a literal stands for (a reference as it lies now).
uint32_t literalWord(VmRef literal) {
  const int32_t* ints = intsOf(literal);
  // A reference is read from its slot at each call, so after the collector moves the object the
  // word is its current address. A plain literal's word is kValue.
  return ints[kIsReference] != 0 ? slotOf(literal, kLiteralReference) : static_cast<uint32_t>(ints[kValue]);
}

// The unsigned subtraction makes one compare cover both bounds. With low 0x1000 and high 0x2000,
// value 0x0FFF wraps to 0xFFFFFFFF and fails, 0x1000 gives 0 and passes, and 0x2000 gives 0x1000,
// which is not below 0x1000.
bool insideHeap(uint32_t value) {
  return value - vsVmGlobals.heapLow < vsVmGlobals.heapHigh - vsVmGlobals.heapLow;
}

// An encoder with no word means the new field does not fit. The old word stays and the compilation
// is marked failed.
void patch(ArmAssembler* a, int32_t at, std::optional<uint32_t> word) {
  if (!word) {
    a->failure = kArmAsmOutOfReach;
    return;
  }
  *codeWord(a, at) = *word;
}

// One instruction of op with a rotated immediate, its flags as asked.
void emitImm(ArmAssembler* a, ArmOp op, uint32_t rd, uint32_t rn, uint32_t operand2, bool s, ArmCond cond) {
  // operand2 is already encoded, so nothing here can be fatal. Only the encoder can refuse.
  armAsm_emitChecked(a, armEnc_dataProcessing(cond, op, s, rd, rn, operand2));
}

// A value as two disjoint rotated immediates, the lower window first.
bool splitInTwo(uint32_t value, uint32_t* low, uint32_t* high) {
  // For values up to 0xFFFF, the two bytes are the two immediates; 0x1234 gives 0x34 and 0x1200. A
  // zero byte means a single immediate would have done, so that returns false.
  if (value <= 0xFFFF) {
    *low = value & 0xFF;
    *high = value & 0xFF00;
    return *low != 0 && *high != 0;
  }
  for (uint32_t r = 0; r < 32; r += 2) {
    // At r = 0 the general form would shift by 32, which is undefined, hence the literal 0xFF. For
    // r above 24 the window wraps past bit 31; at r = 28 it is 0xF000000F.
    const uint32_t window = r == 0 ? 0xFFu : (0xFFu << r) | (0xFFu >> (32 - r));
    const uint32_t part = value & window;
    // Only windows whose lowest bit pair holds a set bit are tried.
    if ((part & (3u << r)) == 0) continue;  // the window starts at a set bit pair
    // 0x00FF00FF passes at r = 0: part 0xFF, rest 0x00FF0000. A zero rest is refused, because that
    // value was a single immediate.
    if (armEnc_rotated(part) && armEnc_rotated(value & ~window) && (value & ~window) != 0) {
      *low = part;
      *high = value & ~window;
      return true;
    }
  }
  return false;
}

// The value in 8-bit pieces, lowest first (each a rotated immediate).
void emitPieces(ArmAssembler* a, ArmOp op, ArmOp second, uint32_t rd, uint32_t rn, uint32_t value, bool s,
                ArmCond cond) {
  // v must be nonzero here, or the skipping loop would never end. Zero is a rotated immediate, so
  // armAsm_dataProcessingImm emits it before reaching this.
  uint32_t v = value;
  uint32_t shift = 0;
  bool first = true;
  for (;;) {
    // Shifting off zero bit pairs keeps each piece at an even rotation. For 0x12345678 the pieces
    // are 0x278, 0x5400, 0x2340000 and 0x10000000, four instructions in all.
    while ((v & 3) == 0) {
      v >>= 2;
      shift += 2;
    }
    const bool last = v <= 0xFF;
    const uint32_t piece = (last ? v : v & 0xFF) << shift;
    // The first instruction reads rn; each later one folds a piece into rd with second. Only the
    // last sets flags, because it produces the final rd.
    emitImm(a, first ? op : second, rd, first ? rn : rd, armAsm_rotatedImmediate(piece), s && last, cond);
    if (last) return;
    first = false;
    v >>= 8;
    shift += 8;
  }
}

// The node is linked at the tail through the write barrier. The whole list is kept, so placed
// literals stay shareable.
void appendLiteral(ArmAssembler* a, const VmRef* literal) {
  if (a->lastLiteral.object == 0) {
    vsHandle_assign(&a->literals.object, literal);
  } else {
    vsJavaHeap_storeReference(&vsRef_as<ObjectArray>(a->lastLiteral.object)->elements[kLiteralNext],
                              *literal);
  }
  vsHandle_assign(&a->lastLiteral.object, literal);
  if (a->firstPending.object == 0) vsHandle_assign(&a->firstPending.object, literal);
  ++a->pendingCount;
  // The deadlines run from the position of the first pending literal: soft at +2560, hard at
  // +3840.
  if (a->pendingCount == 1) {
    a->softDeadline = a->pos + kArmPoolSoftReach;
    a->hardDeadline = a->pos + kArmPoolHardReach;
  }
  if (a->pendingCount == kArmPoolMaxPending) {
    // Zero deadlines make the next pos check in armAsm_flushPool or armAsm_checkPoolDeadline flush
    // the pool at once.
    a->softDeadline = 0;
    a->hardDeadline = 0;
  }
}

// The literal of (value, addend, kind) still within reach, or a new one;
// false with an exception pending when it cannot be allocated.
bool findOrCreateLiteral(ArmAssembler* a, VmHandle* found, uint32_t value, uint32_t addend, bool isReference,
                         const VmRef* reference) {
  const uint32_t wanted = isReference ? *reference : value;
  for (VmRef l = a->literals.object; l != 0; l = slotOf(l, kLiteralNext)) {
    const int32_t* ints = intsOf(l);
    // An unplaced literal is always a candidate. A placed one is skipped once placed <= pos -
    // 4088; placed at 100 with pos at 4200 is skipped, since 100 <= 112, and a new literal is
    // made.
    if (ints[kPlaced] != kArmNotPlaced && ints[kPlaced] <= a->pos - kArmPoolShareReach) continue;
    // The kind must match too, so a plain word never shares with a reference of the same bits.
    // Only reference literals get a relocation entry.
    if ((ints[kIsReference] != 0) == isReference && literalWord(l) == wanted &&
        static_cast<uint32_t>(ints[kAddend]) == addend) {
      found->object = l;
      return true;
    }
  }
  VmHandle ints;
  // The int[] is held in a handle so it survives a collection that the Object[] allocation may
  // start. On failure the caller's handle keeps whatever it held.
  vsHandle_push(&ints, vsJavaHeap_newIntArray(kLiteralFields));
  if (ints.object == 0) {
    vsHandle_close(&ints);
    return false;
  }
  found->object = vsJavaHeap_newObjectArray(kLiteralSlots);
  if (found->object == 0) {
    vsHandle_close(&ints);
    return false;
  }
  int32_t* fields = vsRef_as<IntArray>(ints.object)->elements;
  fields[kPlaced] = kArmNotPlaced;
  fields[kLabel] = 0;
  fields[kAddend] = static_cast<int32_t>(addend);
  // A reference literal takes its word from kLiteralReference, so kValue stays 0.
  fields[kValue] = isReference ? 0 : static_cast<int32_t>(value);
  fields[kIsReference] = isReference ? 1 : 0;
  VmRef* slots = vsRef_as<ObjectArray>(found->object)->elements;
  vsJavaHeap_storeReference(&slots[kLiteralInts], ints.object);
  if (isReference) vsJavaHeap_storeReference(&slots[kLiteralReference], *reference);
  vsHandle_close(&ints);
  // The literal is appended only once its fields are filled, which makes it pending and may start
  // or force the deadlines.
  appendLiteral(a, &found->object);
  return true;
}

// The one-instruction multiplications by n: ADD rn, rn LSL k (n = 2^k + 1,
// n >= 2), MOV rn LSL k (n = 2^k), RSB rn, rn LSL k (n = 2^k - 1).
bool singleMultiply(uint32_t n, ArmOp* op, uint32_t* k) {
  // Checks run in the order ADD, MOV, RSB. n = 0 matches RSB with k = 0, since rn - rn gives 0; n
  // = 1 is MOV with k = 0; n = 7 is RSB with k = 3, since rn·8 − rn.
  for (uint32_t i = 0; i < 32; ++i) {
    if (n >= 2 && n == (1u << i) + 1) {
      *op = ArmOp::ADD;
      *k = i;
      return true;
    }
  }
  for (uint32_t i = 0; i < 32; ++i) {
    if (n == 1u << i) {
      *op = ArmOp::MOV;
      *k = i;
      return true;
    }
  }
  for (uint32_t i = 0; i < 32; ++i) {
    if (n == (1u << i) - 1) {
      *op = ArmOp::RSB;
      *k = i;
      return true;
    }
  }
  return false;
}

}  // namespace

// With the default provider, steps 3 and 6 of armAsm_dataProcessingImm always fall through.
bool ArmImmediateProvider::form(uint32_t, uint32_t*) { return false; }
int32_t ArmImmediateProvider::registerFor(uint32_t) { return -1; }
void ArmImmediateProvider::complete() {}

// The three handles are pushed in this order; armAsm_fin closes literals, the first, and with it
// everything opened later.
void armAsm_init(ArmAssembler* a, const VmRef* code, uint32_t n) {
  a->code = code;
  a->pos = 0;
  // n is the buffer size. The relocation writer's position bounds free space from above.
  jitReloc_initWriter(&a->reloc, a, n);
  a->replayer = nullptr;
  vsHandle_pushEmpty(&a->literals);
  vsHandle_pushEmpty(&a->lastLiteral);
  vsHandle_pushEmpty(&a->firstPending);
  a->pendingCount = 0;
  a->softDeadline = kArmNoDeadline;
  a->hardDeadline = kArmNoDeadline;
  a->failure = 0;
}

void armAsm_fin(ArmAssembler* a) { vsHandle_close(&a->literals); }

int32_t armAsm_freeSpace(const ArmAssembler* a) { return a->reloc.writePos - a->pos - kFreeSpaceReserve; }

uint32_t armAsm_wordAt(const ArmAssembler* a, int32_t position) { return *codeWord(a, position); }

// With a replayer set, each emitted word is followed by one saved word. The replayer is detached
// during that nested emit so it does not recurse. With saved A B C, emitting X Y Z gives X A Y B Z
// C, and then the replayer drops.
void armAsm_emit(ArmAssembler* a, uint32_t word) {
  if (armAsm_freeSpace(a) >= kEmitFreeSpace) *codeWord(a, a->pos) = word;
  a->pos += 4;
  ArmReplayer* r = a->replayer;
  if (r == nullptr) return;
  const IntArray* saved = vsRef_as<IntArray>(r->saved.object);
  a->replayer = nullptr;
  armAsm_emit(a, static_cast<uint32_t>(saved->elements[r->next++]));
  if (r->next < saved->length) a->replayer = r;
}

void armAsm_emitChecked(ArmAssembler* a, std::optional<uint32_t> word) {
  if (word)
    armAsm_emit(a, *word);
  else
    a->failure = kArmAsmOutOfReach;
}

uint32_t armAsm_rotatedImmediate(uint32_t value) {
  const std::optional<uint32_t> operand2 = armEnc_rotated(value);
  if (!operand2) vsVm_fatalErrorCode(kFatalNoRotatedImmediate);
  return *operand2;
}

uint32_t armAsm_immOperand(uint32_t value) {
  // A value below 256 is its own immediate at rotation 0. Any other value must rotate, or the VM
  // ends.
  return value < 256 ? value | kArmImmBit : armAsm_rotatedImmediate(value);
}

void armAsm_emitDataProcessing(ArmAssembler* a, ArmOp op, uint32_t rd, uint32_t rn, uint32_t operand2, bool s,
                               ArmCond cond) {
  armAsm_emitChecked(a, armEnc_dataProcessing(cond, op, s, rd, rn, operand2));
}

void armAsm_movReg(ArmAssembler* a, uint32_t rd, uint32_t rm, bool s, ArmCond cond) {
  // Without S a self-move has no effect, so no word is emitted. With S it is kept for the flags.
  if (rd == rm && !s) return;
  armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::MOV, s, rd, 0, rm));
}

void armAsm_ldrGlobal(ArmAssembler* a, uint32_t rd, uint32_t offset, ArmCond cond) {
  armAsm_emitChecked(a, armEnc_memImm(cond, true, false, rd, kArmGlobalsReg, static_cast<int32_t>(offset),
                                      ArmIndex::Offset));
}

void armAsm_ldrGlobal1024(ArmAssembler* a, uint32_t rd, ArmCond cond) {
  armAsm_ldrGlobal(a, rd, offsetof(VmGlobals, currentThread), cond);
}
void armAsm_ldrGlobal1036(ArmAssembler* a, uint32_t rd, ArmCond cond) {
  armAsm_ldrGlobal(a, rd, offsetof(VmGlobals, cardBitmapBase), cond);
}
void armAsm_ldrGlobal1120(ArmAssembler* a, uint32_t rd, ArmCond cond) {
  armAsm_ldrGlobal(a, rd, offsetof(VmGlobals, heapLow), cond);
}
void armAsm_ldrGlobal1124(ArmAssembler* a, uint32_t rd, ArmCond cond) {
  armAsm_ldrGlobal(a, rd, offsetof(VmGlobals, heapHigh), cond);
}

int32_t armAsm_dataProcessingImm(ArmAssembler* a, ArmOp op, uint32_t rd, uint32_t rn, uint32_t value,
                                 ArmImmediateProvider* provider, bool s, ArmCond cond) {
  ArmImmediateProvider none;
  if (provider == nullptr) provider = &none;
  const ArmOpRow& row = armOp_row(op);
  const bool hasAlt = row.alt != ArmAlt::None;
  // Negate uses 0 − value; any other alternative uses ~value.
  const uint32_t altValue = row.alt == ArmAlt::Negate ? 0u - value : ~value;
  // 1, 2: one rotated immediate, of the value or of the alternative.
  if (const std::optional<uint32_t> operand2 = armEnc_rotated(value)) {
    emitImm(a, op, rd, rn, *operand2, s, cond);
    return 1;
  }
  if (hasAlt) {
    if (const std::optional<uint32_t> operand2 = armEnc_rotated(altValue)) {
      emitImm(a, row.altOp, rd, rn, *operand2, s, cond);
      return 1;
    }
  }
  // 3: the provider's own form.
  uint32_t operand2 = 0;
  if (provider->form(value, &operand2)) {
    armAsm_emitDataProcessing(a, op, rd, rn, operand2, s, cond);
    return 1;
  }
  if (hasAlt && provider->form(altValue, &operand2)) {
    armAsm_emitDataProcessing(a, row.altOp, rd, rn, operand2, s, cond);
    return 1;
  }
  // Arithmetic and compares that set the flags lose them when split.
  const bool splitKeepsFlags = !s || op < ArmOp::SUB || op > ArmOp::CMN;
  // The opcode that splits: op itself, else its alternative.
  const ArmOpRow* splitRow = row.split                              ? &row
                             : hasAlt && armOp_row(row.altOp).split ? &armOp_row(row.altOp)
                                                                    : nullptr;
  const uint32_t splitValue = splitRow == &row ? value : altValue;
  // 4: two rotated immediates.
  uint32_t low = 0;
  uint32_t high = 0;
  // Only the first instruction reads rn; the second reads and writes rd. With pc as rn this step
  // is not tried.
  if (rn != kArmPc && splitKeepsFlags && splitRow != nullptr) {
    const ArmOpRow* r = nullptr;
    if (row.split && splitInTwo(value, &low, &high))
      r = &row;
    else if (hasAlt && armOp_row(row.altOp).split && splitInTwo(altValue, &low, &high))
      r = &armOp_row(row.altOp);
    if (r != nullptr) {
      // The first half sets no flags, so the second one's flags describe the finished rd.
      emitImm(a, r->op, rd, rn, armAsm_rotatedImmediate(low), false, cond);
      emitImm(a, r->second, rd, rd, armAsm_rotatedImmediate(high), s, cond);
      return 1;
    }
  }
  // 5: MOV from the pool (a flag-setting one tests the loaded word);
  // EOR with all ones is MVN.
  if (op == ArmOp::MOV) {
    // A flag-setting MOV into pc is refused here, and the caller gets 0.
    if (s && rd == kArmPc) return 0;
    armAsm_loadConstant(a, rd, value, cond);
    // A pool load sets no flags, so MOVS rd, rd sets N and Z from the loaded word.
    if (s) armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::MOV, true, rd, 0, rd));
    return 1;
  }
  if (op == ArmOp::EOR && value == 0xFFFFFFFFu) {
    // EOR with all ones is the complement of rn, which MVN rd, rn gives in one word.
    armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::MVN, s, rd, 0, rn));
    return 1;
  }
  // 6: a register that holds the value.
  const int32_t reg = provider->registerFor(value);
  if (reg >= 0) {
    armAsm_emitDataProcessing(a, op, rd, rn, static_cast<uint32_t>(reg), s, cond);
    // The provider learns here that its register has been read.
    provider->complete();
    return 1;
  }
  // 7: 8-bit pieces.
  if (splitRow == nullptr || !splitKeepsFlags) return 0;
  emitPieces(a, splitRow->op, splitRow->second, rd, rn, splitValue, s, cond);
  return 1;
}

int32_t armAsm_multiplyByConstant(ArmAssembler* a, uint32_t rd, uint32_t rn, uint32_t n, bool s,
                                  ArmCond cond) {
  ArmOp op = ArmOp::MOV;
  uint32_t k = 0;
  if (!singleMultiply(n, &op, &k)) return 0;
  // For n = 9 this emits ADD rd, rn, rn LSL 3. The shift operand always exists, because k < 32.
  armAsm_emitChecked(a, armEnc_dataProcessing(cond, op, s, rd, rn, *armEnc_shiftImm(rn, ArmShift::LSL, k)));
  return 1;
}

void armAsm_multiplyByConstantWithScratch(ArmAssembler* a, uint32_t rd, uint32_t rn, uint32_t n,
                                          uint32_t scratch, bool s, ArmCond cond) {
  // scratch is written before rn's last read in the MUL path, so it must not alias rn.
  VS_ASSERT(scratch != rn, "the scratch register is not the multiplicand");
  if (armAsm_multiplyByConstant(a, rd, rn, n, s, cond) != 0) return;
  // An even n: its odd part by one instruction, then the shift.
  ArmOp op = ArmOp::MOV;
  uint32_t k = 0;
  uint32_t part = n;
  uint32_t halvings = 0;
  // Halving stops at the first part that one instruction can multiply. For n = 40, parts 20 and 10
  // fail and 5 gives ADD with k = 2; then scratch = rn·5 and rd = scratch LSL 3. An odd n that is
  // not a single form skips the loop.
  while (part != 0 && (part & 1) == 0) {
    part >>= 1;
    ++halvings;
    if (singleMultiply(part, &op, &k)) {
      armAsm_multiplyByConstant(a, scratch, rn, part, false, cond);
      armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::MOV, s, rd, 0,
                                                  *armEnc_shiftImm(scratch, ArmShift::LSL, halvings)));
      return;
    }
  }
  // With MOV, S clear and no provider, this always emits: by a rotated form, a split, the pool or
  // pieces.
  armAsm_dataProcessingImm(a, ArmOp::MOV, scratch, 0, n, nullptr, false, cond);
  // MUL's destination must differ from its first operand.
  armAsm_emitChecked(a,
                     rd == rn ? armEnc_mul(cond, s, rd, scratch, rn) : armEnc_mul(cond, s, rd, rn, scratch));
}

void armAsm_loadConstant(ArmAssembler* a, uint32_t rd, uint32_t value, ArmCond cond) {
  armAsm_loadLiteral(a, rd, value, 0, false, nullptr, cond);
}

void armAsm_loadReference(ArmAssembler* a, uint32_t rd, const VmRef* value, ArmCond cond) {
  armAsm_loadLiteral(a, rd, 0, 0, true, value, cond);
}

// A null reference needs no pool word and no relocation entry.
void armAsm_loadConstantOrZero(ArmAssembler* a, uint32_t rd, const VmRef* value, ArmCond cond) {
  if (*value == 0)
    armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::MOV, false, rd, 0, kArmImmBit));
  else
    armAsm_loadReference(a, rd, value, cond);
}

void armAsm_loadVmConstant(ArmAssembler* a, uint32_t rd, uint32_t value, ArmCond cond) {
  const uint8_t* base = reinterpret_cast<const uint8_t*>(&vsVmGlobals);
  for (uint32_t offset = kVmConstantsStart; offset < kVmConstantsEnd; offset += 4) {
    const uint32_t word = *reinterpret_cast<const uint32_t*>(base + offset);
    // Zero words are never matched, so a zero value always goes to the pool. The first matching
    // word wins.
    if (word != 0 && word == value) {
      armAsm_ldrGlobal(a, rd, offset, cond);
      return;
    }
  }
  armAsm_loadConstant(a, rd, value, cond);
}

void armAsm_loadLiteral(ArmAssembler* a, uint32_t rd, uint32_t value, uint32_t addend, bool isReference,
                        const VmRef* reference, ArmCond cond) {
  VmHandle literal;
  vsHandle_pushEmpty(&literal);
  // If allocation failed, nothing is emitted and the exception stays pending.
  if (findOrCreateLiteral(a, &literal, value, addend, isReference, reference)) {
    // An unplaced literal's label chains every LDR waiting for it. A placed one is bound, so the
    // LDR gets its final offset at once.
    int32_t label = intsOf(literal.object)[kLabel];
    armAsm_pcRelative(a, true, rd, &label, cond);
    intsOf(literal.object)[kLabel] = label;
  }
  vsHandle_close(&literal);
}

void armAsm_pcRelative(ArmAssembler* a, bool load, uint32_t rd, int32_t* label, ArmCond cond) {
  const int32_t p = a->pos;
  // Bound means target = label − 1. Unbound means ~label, the previous user, whose offset the new
  // word then encodes. Unused means p itself, so the first user points at itself and ends the
  // chain.
  const int32_t target = *label != 0 ? (*label < 0 ? ~*label : *label - 1) : p;
  const std::optional<uint32_t> word =
      armEnc_memImm(cond, load, false, rd, kArmPc, target - p - kArmPcAhead, ArmIndex::Offset);
  if (!word) {
    a->failure = kArmAsmOutOfReach;
    return;
  }
  armAsm_emit(a, *word);
  // Using label 0 at p = 40 makes it ~40 = −41. A later user at 60 makes it ~60. Bound labels are
  // left alone.
  if (*label <= 0) *label = ~p;
}

void armAsm_branch(ArmAssembler* a, int32_t* label, bool link, ArmCond cond) {
  const int32_t p = a->pos;
  // Targets follow the same rules as armAsm_pcRelative, so branches and pool loads can share one
  // chain.
  const int32_t target = *label == 0 ? p : *label < 0 ? ~*label : *label - 1;
  const std::optional<uint32_t> word = armEnc_branch(cond, link, p, target);
  if (!word) {
    a->failure = kArmAsmOutOfReach;
    return;
  }
  armAsm_emit(a, *word);
  if (*label <= 0) *label = ~p;
}

int32_t armAsm_bind(ArmAssembler* a, int32_t* label) { return armAsm_bindAt(a, label, a->pos); }

int32_t armAsm_bindAt(ArmAssembler* a, int32_t* label, int32_t position) {
  // Below kPatchFreeSpace the chain is not walked, but the label still becomes bound.
  if (*label < 0 && armAsm_freeSpace(a) >= kPatchFreeSpace) {
    int32_t at = ~*label;
    for (;;) {
      const uint32_t word = *codeWord(a, at);
      int32_t previous = at;
      if (armEnc_isBranch(word)) {
        previous = armEnc_branchTarget(word, at);
        patch(a, at, armEnc_withBranchTarget(word, at, position));
      } else {
        VS_ASSERT(armEnc_isMemImm(word), "a label's user is a branch or a pc-relative transfer");
        // A user's previous link is its own target, recomputed from the offset field before it is
        // overwritten.
        previous = at + kArmPcAhead + armEnc_memOffset(word);
        patch(a, at, armEnc_withMemOffset(word, position - at - kArmPcAhead));
      }
      // The first user points at itself, which ends the walk. Users at 60 and 40 bound at 200:
      // patch 60, move to 40, patch 40, stop.
      if (previous == at) break;
      VS_ASSERT(previous < at && previous >= 0, "a label's users chain backward");
      at = previous;
    }
  }
  *label = position + 1;
  return *label;
}

void armAsm_patchImmediate(ArmAssembler* a, int32_t at, uint32_t value) {
  // Like bindAt, no word is rewritten below kPatchFreeSpace. An immediate that cannot be encoded
  // sets the failure.
  if (armAsm_freeSpace(a) >= kPatchFreeSpace) patch(a, at, armEnc_withImmediate(*codeWord(a, at), value));
}

void armAsm_flushPool(ArmAssembler* a, bool force) {
  // Unforced, the pool waits for the soft deadline. No branch around the words is emitted here;
  // armAsm_checkPoolDeadline adds one.
  if (!force && a->pos < a->softDeadline) return;
  ArmReplayer* aside = a->replayer;
  // The replayer is set aside so the pool words lie together, with no saved words between them.
  a->replayer = nullptr;
  for (VmRef l = a->firstPending.object; l != 0; l = slotOf(l, kLiteralNext)) {
    int32_t* ints = intsOf(l);
    const uint32_t word = literalWord(l);
    // Only nonzero references inside the heap get a relocation entry, at the pool word's position.
    // Their value is read now, so it is the current address.
    if (ints[kIsReference] != 0 && word != 0 && insideHeap(word))
      jitReloc_write(&a->reloc, kJitRelocReference, a->pos);
    const int32_t placed = a->pos;
    // The addend is added only in the emitted word. The record keeps value and addend apart so
    // sharing compares both.
    armAsm_emit(a, word + static_cast<uint32_t>(ints[kAddend]));
    ints[kPlaced] = placed;
    int32_t label = ints[kLabel];
    // Binding to the placed word patches every LDR that was waiting on this literal.
    armAsm_bindAt(a, &label, placed);
    ints[kLabel] = label;
  }
  // The list head is kept, so placed literals stay shareable within reach.
  a->firstPending.object = 0;
  a->pendingCount = 0;
  a->softDeadline = kArmNoDeadline;
  a->hardDeadline = kArmNoDeadline;
  a->replayer = aside;
}

void armAsm_checkPoolDeadline(ArmAssembler* a) {
  if (a->pos < a->hardDeadline) return;
  ArmReplayer* aside = a->replayer;
  a->replayer = nullptr;
  int32_t behind = 0;
  // The unconditional branch over the pool starts an unbound label, and binding after the flush
  // patches it to the first word past the pool.
  armAsm_branch(a, &behind, false, ArmCond::AL);
  armAsm_flushPool(a, true);
  armAsm_bind(a, &behind);
  a->replayer = aside;
}

void armAsm_replayerInit(ArmReplayer* r, ArmAssembler* a) {
  r->assembler = a;
  r->start = a->pos;
  r->next = 0;
  vsHandle_pushEmpty(&r->saved);
}

// With count 0 or a failed allocation no replayer is set; after a failed allocation pos is
// unchanged.
void armAsm_replayerCut(ArmReplayer* r) {
  ArmAssembler* a = r->assembler;
  const int32_t count = (a->pos - r->start) / 4;
  r->saved.object = vsJavaHeap_newIntArray(count);
  if (r->saved.object == 0) return;
  int32_t* words = vsRef_as<IntArray>(r->saved.object)->elements;
  // Saved words are replayed at new positions exactly as they were, and nothing here adjusts any
  // pc-relative offset or label position recorded inside the cut span.
  for (int32_t i = 0; i < count; ++i) words[i] = static_cast<int32_t>(*codeWord(a, r->start + 4 * i));
  // Rewinding pos makes the next emits overwrite the cut span, interleaved with the saved words.
  a->pos = r->start;
  r->next = 0;
  if (count > 0) a->replayer = r;
}

void armAsm_emitCardBit(ArmAssembler* a, uint32_t addr, uint32_t t1, uint32_t t2, uint32_t t3,
                        bool checkRange) {
  ArmCond cond = ArmCond::AL;
  // CMP addr, low sets C when addr >= low, unsigned. Only then does CMP high, addr run, so HI
  // means low <= addr < high. A failed first compare leaves C clear and HI false, and every later
  // word is conditional.
  if (checkRange) {
    // addr >= low, then high > addr: HI holds for [low, high) only.
    armAsm_ldrGlobal1120(a, t1, ArmCond::AL);
    armAsm_ldrGlobal1124(a, t2, ArmCond::AL);
    armAsm_emitChecked(a, armEnc_dataProcessing(ArmCond::AL, ArmOp::CMP, true, 0, addr, t1));
    armAsm_emitChecked(a, armEnc_dataProcessing(ArmCond::CS, ArmOp::CMP, true, 0, t2, addr));
    cond = ArmCond::HI;
  }
  armAsm_ldrGlobal1036(a, t1, cond);
  // Each card bit covers one word. The bitmap byte is word >> 3 and the bit is word & 7, so
  // address 0x101C gives word 0x407, byte 0x80 and bit 7.
  armAsm_emitChecked(
      a, armEnc_dataProcessing(cond, ArmOp::MOV, false, addr, 0, *armEnc_shiftImm(addr, ArmShift::LSR, 2)));
  armAsm_emitChecked(
      a, armEnc_memReg(cond, true, true, t2, t1, true, addr, ArmShift::LSR, 3, ArmIndex::PreIndex));
  armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::MOV, false, t3, 0, armAsm_immOperand(1)));
  armAsm_emitChecked(a, armEnc_dataProcessing(cond, ArmOp::AND, false, addr, addr, armAsm_immOperand(7)));
  armAsm_emitChecked(
      a, armEnc_dataProcessing(cond, ArmOp::ORR, false, t2, t2, *armEnc_shiftReg(t3, ArmShift::LSL, addr)));
  armAsm_emitChecked(a, armEnc_memImm(cond, false, true, t2, t1, 0, ArmIndex::Offset));
}
