// The ARM assembler of the compiler: one record per compilation writes
// instruction words into the code buffer of a code object, forms constants
// with the fewest instructions, keeps a literal pool for what cannot be
// formed, and links branches and pool loads to labels.
//
// Generated code keeps the VM globals block's base in r5, so VM words are
// loaded as [r5, #offset].
//
// Labels are one int: 0 unused; negative ~p: unbound, p the newest user;
// positive t + 1: bound at t. Unbound users chain through their own offset
// fields (each points at the previous user, the first at itself), so an
// unbound label costs no side table:
//
//   user 1: B .        user 2: B user 1       user 3: LDR rd, [pc, user 2]
//                                             label = ~position of user 3
//
// A literal is a heap record (so the collector keeps and moves a reference
// it holds): Object[3] {int[] {placed, label, addend, value, isReference},
// next literal, the reference or null}. Only references use the reference
// slot and get a relocation entry; two literals are shared when value,
// addend and kind agree and the placed one is still within reach.
//
// Every operand is checked: an offset, branch or patch out of its field
// writes no word and sets `failure` to kArmAsmOutOfReach, which fails the
// compilation for good (a larger buffer would not help).
#pragma once

#include <cstdint>
#include <optional>

#include "vm/compiler/arm_instructions.h"
#include "vm/compiler/jit_reloc_writer.h"
#include "vm/core/model/object_layout.h"

inline constexpr int32_t kArmAsmOutOfReach = 1;
inline constexpr int32_t kArmNoDeadline = 0x7FFFFFFF;
inline constexpr int32_t kArmNotPlaced = 0x7FFFFFFF;
inline constexpr int32_t kArmPoolSoftReach = 2560;   // pending literals flush after code ends here
inline constexpr int32_t kArmPoolHardReach = 3840;   // and are forced out here
inline constexpr int32_t kArmPoolShareReach = 4088;  // a placed literal is shared while within this
inline constexpr int32_t kArmPoolMaxPending = 100;   // so many pending literals force the pool out

struct ArmReplayer;

struct ArmAssembler {
  const VmRef* code;  // handle slot of the code object
  int32_t pos;        // offset of the next instruction from the code start
  JitRelocWriter reloc;
  ArmReplayer* replayer;
  VmHandle literals;  // head of the literal list
  VmHandle lastLiteral;
  VmHandle firstPending;  // first literal not yet placed
  int32_t pendingCount;
  int32_t softDeadline;
  int32_t hardDeadline;
  int32_t failure;  // 0, or kArmAsmOutOfReach
};

// Forms constants another way for dataProcessingImm: the default one
// forms nothing and knows no register.
struct ArmImmediateProvider {
  // True with an operand2 that gives value.
  virtual bool form(uint32_t value, uint32_t* operand2);
  // A register that holds value, or -1.
  virtual int32_t registerFor(uint32_t value);
  // Called after the register answered has been used.
  virtual void complete();
};

// Interleaves a cut instruction sequence with what follows: after every
// word emitted, one saved word.
struct ArmReplayer {
  ArmAssembler* assembler;
  int32_t start;
  VmHandle saved;  // int[] of the cut words
  int32_t next;
};

// Starts an assembler on the code object in *code, whose buffer holds n
// bytes; opens the assembler's handles (armAsm_fin closes them, and every
// handle opened after them).
void armAsm_init(ArmAssembler* a, const VmRef* code, uint32_t n);
void armAsm_fin(ArmAssembler* a);

int32_t armAsm_freeSpace(const ArmAssembler* a);
void armAsm_emit(ArmAssembler* a, uint32_t word);
// Emits the word of an encoder; no word sets the failure.
void armAsm_emitChecked(ArmAssembler* a, std::optional<uint32_t> word);
// The word at a position of the code.
uint32_t armAsm_wordAt(const ArmAssembler* a, int32_t position);

// The rotated immediate of value; a value without one ends the VM (fatal
// error 123): for callers that demand a single immediate.
uint32_t armAsm_rotatedImmediate(uint32_t value);
uint32_t armAsm_immOperand(uint32_t value);
void armAsm_emitDataProcessing(ArmAssembler* a, ArmOp op, uint32_t rd, uint32_t rn, uint32_t operand2, bool s,
                               ArmCond cond);
// MOV rd, rm; nothing when rd = rm without S.
void armAsm_movReg(ArmAssembler* a, uint32_t rd, uint32_t rm, bool s, ArmCond cond);

// LDR rd, [r5, #offset] of a VM global.
void armAsm_ldrGlobal(ArmAssembler* a, uint32_t rd, uint32_t offset, ArmCond cond);
void armAsm_ldrGlobal1024(ArmAssembler* a, uint32_t rd, ArmCond cond);  // current thread
void armAsm_ldrGlobal1036(ArmAssembler* a, uint32_t rd, ArmCond cond);  // card bitmap
void armAsm_ldrGlobal1120(ArmAssembler* a, uint32_t rd, ArmCond cond);  // heap low
void armAsm_ldrGlobal1124(ArmAssembler* a, uint32_t rd, ArmCond cond);  // heap high

// op rd, rn, #value with the fewest instructions: a rotated form, the
// alternative opcode, the provider's operand, a split in two, a pool load
// (MOV), the provider's register, then 8-bit pieces. Flag-setting SUB..CMN
// is never split. 1 when emitted; 0 when it could not (the caller puts the
// constant in a register).
int32_t armAsm_dataProcessingImm(ArmAssembler* a, ArmOp op, uint32_t rd, uint32_t rn, uint32_t value,
                                 ArmImmediateProvider* provider, bool s, ArmCond cond);

// rd = rn * n in one instruction (n = 2^k + 1, 2^k or 2^k - 1): 1, else 0.
int32_t armAsm_multiplyByConstant(ArmAssembler* a, uint32_t rd, uint32_t rn, uint32_t n, bool s,
                                  ArmCond cond);
// The same with a scratch register: halving even n, else MUL by n formed in
// scratch.
void armAsm_multiplyByConstantWithScratch(ArmAssembler* a, uint32_t rd, uint32_t rn, uint32_t n,
                                          uint32_t scratch, bool s, ArmCond cond);

// Pool loads: LDR rd of a plain word, of a reference (in *value; null gives
// MOV rd, #0 in the OrZero form), of a word of the VM globals block's
// routine tables when one holds the value.
void armAsm_loadConstant(ArmAssembler* a, uint32_t rd, uint32_t value, ArmCond cond);
void armAsm_loadReference(ArmAssembler* a, uint32_t rd, const VmRef* value, ArmCond cond);
void armAsm_loadConstantOrZero(ArmAssembler* a, uint32_t rd, const VmRef* value, ArmCond cond);
void armAsm_loadVmConstant(ArmAssembler* a, uint32_t rd, uint32_t value, ArmCond cond);
void armAsm_loadLiteral(ArmAssembler* a, uint32_t rd, uint32_t value, uint32_t addend, bool isReference,
                        const VmRef* reference, ArmCond cond);

// B/BL to a label; binding (at pos or a given position) patches every
// waiting user and returns the new label value.
void armAsm_branch(ArmAssembler* a, int32_t* label, bool link, ArmCond cond);
int32_t armAsm_bind(ArmAssembler* a, int32_t* label);
int32_t armAsm_bindAt(ArmAssembler* a, int32_t* label, int32_t position);
// Rewrites the rotated immediate of the data-processing word at a position
// (ADD lr, pc, #k once k is known).
void armAsm_patchImmediate(ArmAssembler* a, int32_t at, uint32_t value);
// LDR (or STR) rd, [pc, #…] to a label.
void armAsm_pcRelative(ArmAssembler* a, bool load, uint32_t rd, int32_t* label, ArmCond cond);

void armAsm_flushPool(ArmAssembler* a, bool force);
void armAsm_checkPoolDeadline(ArmAssembler* a);

void armAsm_replayerInit(ArmReplayer* r, ArmAssembler* a);
void armAsm_replayerCut(ArmReplayer* r);

// The write barrier's card bit for the address in register addr (which it
// destroys), with three scratch registers; with checkRange only for an
// address inside the heap [low, high).
void armAsm_emitCardBit(ArmAssembler* a, uint32_t addr, uint32_t t1, uint32_t t2, uint32_t t3,
                        bool checkRange);
