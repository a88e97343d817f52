// The fused-load pass over hand-made code: which loads it fuses, and every
// reason to leave one as it is.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/core/heap_fixture.h"
#include "vm/core/interp/superinstructions.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/bytecodes.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/model_flags.h"

namespace {

using Code = std::vector<uint8_t>;
using SuperinstructionsTest = HeapTest;

// Renders each byte as an opcode name with its number, so a failed comparison shows where two
// codes part. Operand bytes are named as opcodes too.
std::string show(const Code& code) {
  std::string out;
  for (uint8_t b : code) out += std::string(vsBytecodes_name(b)) + "(" + std::to_string(b) + ") ";
  return out;
}

// Only a load with an explicit local-index operand is fused, and only when the instructions after
// it form one of the listed sequences. The load's opcode alone is replaced; its operand and
// everything after it are kept. Short forms such as iload_1, aload_0 and dload_1, wide loads, and
// a load opcode that is really an operand byte stay as they are. One pass fuses every match, as
// the last case shows with an iload and a later aload in one method.
TEST_F(SuperinstructionsTest, TheOperandLoadsBeforeTheirSequencesAreFused) {
  // A sequence that would run past the end of the code leaves its load alone, but a later load
  // inside it whose own sequence fits may still fuse, as the cut dload and aload cases show.
  constexpr uint8_t kIload = kOpIload, kAload = kOpAload;
  // The iload cases: kOpIloadArrayLoad before any of the eight array loads, directly or through
  // dup2 when an array load follows. kOpIloadLengthBranch before a reference load, arraylength and
  // if_icmplt only. kOpIloadCompareBranch before an int load, optionally adjusted by an iconst
  // with iadd or isub, then an if_icmp branch (not if_acmpeq, not after imul, and not after a
  // bipush adjustment, where only the bipush fuses). kOpIloadOffsetArrayLoad before an iconst with
  // iadd or isub and then iaload, faload or aaload, but not daload.
  const struct {
    const char* what;
    // Arithmetic: iload, bipush and sipush fuse before int operations such as iadd, iushr, imul,
    // ixor, iand and ishl; the cases leave idiv, irem and ineg unfused. dload fuses before dadd,
    // dsub, dmul or ddiv, also across a second dload, an aload with getfield, or an aload, iload
    // and daload, but never before drem; lload is not fused. kOpAloadGetfield needs getfield right
    // after the aload or after a dup. kOpAloadDaloadUpdate needs aload, iload, dup2 and daload;
    // with laload only the iload fuses.
    Code code;
    Code fused;  // empty: the code stays as it is
  } cases[] = {
      {"iload, iaload", {kIload, 4, kOpIaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpIaload, kOpReturn}},
      {"iload, faload", {kIload, 4, kOpFaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpFaload, kOpReturn}},
      {"iload, aaload", {kIload, 4, kOpAaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpAaload, kOpReturn}},
      {"iload, baload", {kIload, 4, kOpBaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpBaload, kOpReturn}},
      {"iload, caload", {kIload, 4, kOpCaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpCaload, kOpReturn}},
      {"iload, saload", {kIload, 4, kOpSaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpSaload, kOpReturn}},
      {"iload, laload", {kIload, 4, kOpLaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpLaload, kOpReturn}},
      {"iload, daload", {kIload, 4, kOpDaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpDaload, kOpReturn}},
      {"iload, dup2, daload",
       {kIload, 4, kOpDup2, kOpDaload, kOpReturn},
       {kOpIloadArrayLoad, 4, kOpDup2, kOpDaload, kOpReturn}},
      {"iload, dup2, iaload", {kIload, 4, kOpDup2, kOpIaload, kOpReturn}, {kOpIloadArrayLoad, 4, kOpDup2, kOpIaload, kOpReturn}},
      {"iload, dup2, iastore", {kIload, 4, kOpDup2, kOpIastore, kOpReturn}, {}},
      {"iload, dup2 cut by the end", {kIload, 4, kOpDup2}, {}},
      {"iload, iastore", {kIload, 4, kOpIastore, kOpReturn}, {}},
      {"iload_1, iaload (no operand)", {kOpIload1, kOpIaload, kOpReturn}, {}},
      {"loop test over aload_2",
       {kIload, 9, kOpAload2, kOpArraylength, kOpIfIcmplt, 0xff, 0xfe, kOpReturn},
       {kOpIloadLengthBranch, 9, kOpAload2, kOpArraylength, kOpIfIcmplt, 0xff, 0xfe, kOpReturn}},
      {"loop test over aload 5",
       {kIload, 9, kAload, 5, kOpArraylength, kOpIfIcmplt, 0xff, 0xfe, kOpReturn},
       {kOpIloadLengthBranch, 9, kAload, 5, kOpArraylength, kOpIfIcmplt, 0xff, 0xfe, kOpReturn}},
      {"loop test over a local",
       {kIload, 9, kIload, 5, kOpIfIcmplt, 0xff, 0xfb, kOpReturn},
       {kOpIloadCompareBranch, 9, kIload, 5, kOpIfIcmplt, 0xff, 0xfb, kOpReturn}},
      {"if_icmpeq with iload_3", {kIload, 9, kOpIload3, kOpIfIcmpeq, 0, 4, kOpReturn},
       {kOpIloadCompareBranch, 9, kOpIload3, kOpIfIcmpeq, 0, 4, kOpReturn}},
      {"if_icmple with iload_0 less 1",
       {kIload, 9, kOpIload0, kOpIconst1, kOpIsub, kOpIfIcmple, 0, 4, kOpReturn},
       {kOpIloadCompareBranch, 9, kOpIload0, kOpIconst1, kOpIsub, kOpIfIcmple, 0, 4, kOpReturn}},
      {"if_icmpne with iload plus -1",
       {kIload, 9, kIload, 5, kOpIconstM1, kOpIadd, kOpIfIcmpne, 0, 4, kOpReturn},
       {kOpIloadCompareBranch, 9, kIload, 5, kOpIconstM1, kOpIadd, kOpIfIcmpne, 0, 4, kOpReturn}},
      {"if_acmpeq after two iloads", {kIload, 9, kIload, 5, kOpIfAcmpeq, 0, 4, kOpReturn}, {}},
      {"iload, iload, imul, if_icmplt", {kIload, 9, kIload, 5, kOpIconst2, kOpImul, kOpIfIcmplt, 0, 4}, {}},
      {"iload, iload, bipush, isub, if_icmplt (only the bipush)",
       {kIload, 9, kIload, 5, kOpBipush, 9, kOpIsub, kOpIfIcmplt, 0, 4, kOpReturn},
       {kIload, 9, kIload, 5, kOpBipushIntArith, 9, kOpIsub, kOpIfIcmplt, 0, 4, kOpReturn}},
      {"the local test cut by the end", {kIload, 9, kIload, 5, kOpIfIcmplt, 0}, {}},
      {"iload, iconst_1, isub, faload", {kIload, 4, kOpIconst1, kOpIsub, kOpFaload, kOpReturn},
       {kOpIloadOffsetArrayLoad, 4, kOpIconst1, kOpIsub, kOpFaload, kOpReturn}},
      {"iload, iconst_5, iadd, aaload", {kIload, 4, kOpIconst5, kOpIadd, kOpAaload, kOpReturn},
       {kOpIloadOffsetArrayLoad, 4, kOpIconst5, kOpIadd, kOpAaload, kOpReturn}},
      {"iload, iconst_m1, iadd, iaload", {kIload, 4, kOpIconstM1, kOpIadd, kOpIaload, kOpReturn},
       {kOpIloadOffsetArrayLoad, 4, kOpIconstM1, kOpIadd, kOpIaload, kOpReturn}},
      {"iload, iconst_1, iadd, daload", {kIload, 4, kOpIconst1, kOpIadd, kOpDaload, kOpReturn}, {}},
      {"iload, iconst_1, imul, iaload", {kIload, 4, kOpIconst1, kOpImul, kOpIaload, kOpReturn}, {}},
      {"iload, iconst_1, iadd cut by the end", {kIload, 4, kOpIconst1, kOpIadd}, {}},
      {"iload, iadd", {kIload, 4, kOpIadd, kOpReturn}, {kOpIloadIntArith, 4, kOpIadd, kOpReturn}},
      {"iload, iushr", {kIload, 4, kOpIushr, kOpReturn}, {kOpIloadIntArith, 4, kOpIushr, kOpReturn}},
      {"iload, idiv", {kIload, 4, kOpIdiv, kOpReturn}, {}},
      {"iload, ladd", {kIload, 4, kOpLadd, kOpReturn}, {}},
      {"bipush, imul", {kOpBipush, 31, kOpImul, kOpReturn}, {kOpBipushIntArith, 31, kOpImul, kOpReturn}},
      {"bipush, ixor", {kOpBipush, 0x80, kOpIxor, kOpReturn}, {kOpBipushIntArith, 0x80, kOpIxor, kOpReturn}},
      {"bipush, irem", {kOpBipush, 7, kOpIrem, kOpReturn}, {}},
      {"sipush, iand", {kOpSipush, 0x0f, 0xff, kOpIand, kOpReturn},
       {kOpSipushIntArith, 0x0f, 0xff, kOpIand, kOpReturn}},
      {"sipush, ishl", {kOpSipush, 1, 0, kOpIshl, kOpReturn}, {kOpSipushIntArith, 1, 0, kOpIshl, kOpReturn}},
      {"sipush, ineg", {kOpSipush, 1, 0, kOpIneg, kOpReturn}, {}},
      {"sipush cut by the end", {kOpSipush, 1, 0}, {}},
      {"if_icmpge after the length", {kIload, 9, kOpAload2, kOpArraylength, kOpIfIcmpge, 0, 4, kOpReturn}, {}},
      {"no branch after the length", {kIload, 9, kOpAload2, kOpArraylength, kOpIreturn}, {}},
      {"the test cut by the end", {kIload, 9, kAload, 5, kOpArraylength, kOpIfIcmplt, 0xff}, {}},
      {"aload, getfield", {kAload, 6, kOpGetfield, 0, 1, kOpReturn}, {kOpAloadGetfield, 6, kOpGetfield, 0, 1, kOpReturn}},
      {"aload, iload, dup2, daload",
       {kAload, 6, kIload, 5, kOpDup2, kOpDaload, kOpReturn},
       {kOpAloadDaloadUpdate, 6, kOpIloadArrayLoad, 5, kOpDup2, kOpDaload, kOpReturn}},
      {"aload, iload, dup2, laload (only the iload)",
       {kAload, 6, kIload, 5, kOpDup2, kOpLaload, kOpReturn},
       {kAload, 6, kOpIloadArrayLoad, 5, kOpDup2, kOpLaload, kOpReturn}},
      {"aload, iload_1, dup2, daload (no operand for the index)",
       {kAload, 6, kOpIload1, kOpDup2, kOpDaload, kOpReturn}, {}},
      {"aload, iload, dup2, daload cut by the end",
       {kAload, 6, kIload, 5, kOpDup2}, {kAload, 6, kIload, 5, kOpDup2}},
      {"aload, dup, getfield",
       {kAload, 6, kOpDup, kOpGetfield, 0, 1, kOpReturn},
       {kOpAloadGetfield, 6, kOpDup, kOpGetfield, 0, 1, kOpReturn}},
      {"aload, dup, putfield", {kAload, 6, kOpDup, kOpPutfield, 0, 1, kOpReturn}, {}},
      {"aload, dup, getfield cut by the end", {kAload, 6, kOpDup, kOpGetfield, 0}, {}},
      {"aload, putfield", {kAload, 6, kOpIconst0, kOpPutfield, 0, 1, kOpReturn}, {}},
      {"aload, getfield cut by the end", {kAload, 6, kOpGetfield, 0}, {}},
      {"aload_0, getfield (no operand)", {kOpAload0, kOpGetfield, 0, 1, kOpReturn}, {}},
      {"dload, dadd", {kOpDload, 7, kOpDadd, kOpReturn}, {kOpDloadArith, 7, kOpDadd, kOpReturn}},
      {"dload, dsub", {kOpDload, 7, kOpDsub, kOpReturn}, {kOpDloadArith, 7, kOpDsub, kOpReturn}},
      {"dload, dmul", {kOpDload, 7, kOpDmul, kOpReturn}, {kOpDloadArith, 7, kOpDmul, kOpReturn}},
      {"dload, ddiv", {kOpDload, 7, kOpDdiv, kOpReturn}, {kOpDloadArith, 7, kOpDdiv, kOpReturn}},
      {"dload, drem", {kOpDload, 7, kOpDrem, kOpReturn}, {}},
      {"dload, dload, dmul (both fused)",
       {kOpDload, 7, kOpDload, 9, kOpDmul, kOpReturn},
       {kOpDloadArith, 7, kOpDloadArith, 9, kOpDmul, kOpReturn}},
      {"dload, dload, drem", {kOpDload, 7, kOpDload, 9, kOpDrem, kOpReturn}, {}},
      {"dload, dload cut by the end", {kOpDload, 7, kOpDload, 9}, {}},
      {"dload, dload_1, dadd (the second has no operand)",
       {kOpDload, 7, kOpDload1, kOpDadd, kOpReturn}, {}},
      {"dload, aload, getfield, dmul",
       {kOpDload, 7, kAload, 6, kOpGetfield, 0, 1, kOpDmul, kOpReturn},
       {kOpDloadArith, 7, kOpAloadGetfield, 6, kOpGetfield, 0, 1, kOpDmul, kOpReturn}},
      {"dload, aload, getfield, drem (only the aload)",
       {kOpDload, 7, kAload, 6, kOpGetfield, 0, 1, kOpDrem, kOpReturn},
       {kOpDload, 7, kOpAloadGetfield, 6, kOpGetfield, 0, 1, kOpDrem, kOpReturn}},
      {"dload, aload, getfield cut by the end (only the aload)",
       {kOpDload, 7, kAload, 6, kOpGetfield, 0, 1},
       {kOpDload, 7, kOpAloadGetfield, 6, kOpGetfield, 0, 1}},
      {"dload, aload_2, iload, daload, dsub",
       {kOpDload, 7, kOpAload2, kIload, 5, kOpDaload, kOpDsub, kOpReturn},
       {kOpDloadArith, 7, kOpAload2, kOpIloadArrayLoad, 5, kOpDaload, kOpDsub, kOpReturn}},
      {"dload, aload, iload, daload, dadd",
       {kOpDload, 7, kAload, 4, kIload, 5, kOpDaload, kOpDadd, kOpReturn},
       {kOpDloadArith, 7, kAload, 4, kOpIloadArrayLoad, 5, kOpDaload, kOpDadd, kOpReturn}},
      {"dload, aload, iload, daload, drem (only the iload)",
       {kOpDload, 7, kAload, 4, kIload, 5, kOpDaload, kOpDrem, kOpReturn},
       {kOpDload, 7, kAload, 4, kOpIloadArrayLoad, 5, kOpDaload, kOpDrem, kOpReturn}},
      {"dload, aload, iload, laload, ladd (only the iload)",
       {kOpDload, 7, kAload, 4, kIload, 5, kOpLaload, kOpLadd, kOpReturn},
       {kOpDload, 7, kAload, 4, kOpIloadArrayLoad, 5, kOpLaload, kOpLadd, kOpReturn}},
      {"dload, aload, iload, daload cut by the end (only the iload)",
       {kOpDload, 7, kAload, 4, kIload, 5, kOpDaload},
       {kOpDload, 7, kAload, 4, kOpIloadArrayLoad, 5, kOpDaload}},
      {"dload, aload, iload cut by the end", {kOpDload, 7, kAload, 4, kIload, 5}, {}},
      {"lload, ladd", {kOpLload, 7, kOpLadd, kOpReturn}, {}},
      {"a load's opcode as an operand", {kOpSipush, kIload, 4, kOpIaload, kOpReturn}, {}},
      {"wide iload", {kOpWide, kIload, 0, 4, kOpIaload, kOpReturn}, {}},
      {"two in a row",
       {kAload, 4, kIload, 5, kOpIaload, kAload, 4, kOpGetfield, 0, 2, kOpReturn},
       {kAload, 4, kOpIloadArrayLoad, 5, kOpIaload, kOpAloadGetfield, 4, kOpGetfield, 0, 2, kOpReturn}},
  };
  // Each case gets its own method sized to its bytes. Ten locals cover the highest local the cases
  // use, 9.
  for (const auto& c : cases) {
    VmHandle method;
    vsHandle_push(&method, vsJavaHeap_newMethod(static_cast<uint16_t>(c.code.size())));
    MethodRecord* m = vsRef_as<MethodRecord>(method.object);
    std::memcpy(m->code, c.code.data(), c.code.size());
    m->accessFlags = kMethodStatic;
    m->maxLocals = 10;
    // The pass receives the handle's slot, so the record is fetched again from it afterwards.
    vsMethod_fuseLoads(&method.object);
    m = vsRef_as<MethodRecord>(method.object);
    // An empty fused list means the bytes must come back unchanged. Comparing the rendered strings
    // prints both codes by name on failure.
    EXPECT_EQ(show(Code(m->code, m->code + m->codeLength)), show(c.fused.empty() ? c.code : c.fused)) << c.what;
    vsHandle_close(&method);
  }
}

}  // namespace
