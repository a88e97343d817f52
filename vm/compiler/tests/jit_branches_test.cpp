// Switches on the started core: a tableswitch of 1,500 entries, whose
// branch table (6,000 bytes) lies between a pending literal's load and
// any pool after it, compiles with the pool placed before the table;
// without that the literal would be out of reach and the compilation
// would fail.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>

#include "tests/core/core_fixture.h"
#include "vm/compiler/jit_compiler.h"
#include "vm/core/interp/method_entries.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/method_lookup.h"
#include "vm/core/model/vm_globals.h"

namespace jit_branches_test {

namespace {

using JitBranchesTest = CoreTest;

constexpr int32_t kEntries = 1500;

void put32(uint8_t* at, int32_t value) {
  for (int32_t i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(static_cast<uint32_t>(value) >> (8 * i));
}

}  // namespace

// A static method of one int parameter: (x / 7) switched over 0..1499, each entry returning its index
// (sipush i; ireturn), the default 0. x / 7 leaves the reciprocal's literal
// pending when the table starts.
TEST_F(JitBranchesTest, ATableOf1500EntriesCompilesWithThePoolBeforeIt) {
  VmHandle model;
  vsHandle_push(&model, vsClass_findMethodInClass(loaded("java/lang/Character"), symbol("isDigit"),
                                                  descriptor("(C)Z")));
  ASSERT_NE(model.object, 0u);
  constexpr int32_t kSwitch = 4;                  // after iload_0; bipush 7; idiv
  constexpr int32_t kBlock = (kSwitch + 4) & ~3;  // the operand block
  constexpr int32_t kTargets = kBlock + 12 + 4 * kEntries;
  constexpr int32_t kLength = kTargets + 4 * kEntries + 2;
  VmHandle method;
  vsHandle_push(&method, vsJavaHeap_newMethod(kLength));
  ASSERT_NE(method.object, 0u);
  const MethodRecord* from = vsRef_as<MethodRecord>(model.object);
  MethodRecord* m = vsRef_as<MethodRecord>(method.object);
  m->constantPool = from->constantPool;
  m->accessFlags = from->accessFlags;
  m->classId = from->classId;
  m->maxStack = 2;
  m->maxLocals = 1;
  m->parameterWords = 1;
  m->nameIndex = from->nameIndex;
  m->signatureIndex = from->signatureIndex;
  *m->entryWord.get() = *from->entryWord.get();
  uint8_t* code = m->code;
  std::memset(code, 0, kLength);
  const uint8_t head[] = {0x1a, 0x10, 7, 0x6c, 0xaa};  // iload_0, bipush 7, idiv, tableswitch
  std::memcpy(code, head, sizeof head);
  const int32_t defaultTarget = kTargets + 4 * kEntries;
  put32(code + kBlock, defaultTarget - kSwitch);
  put32(code + kBlock + 4, 0);
  put32(code + kBlock + 8, kEntries - 1);
  for (int32_t i = 0; i < kEntries; ++i) {
    put32(code + kBlock + 12 + 4 * i, kTargets + 4 * i - kSwitch);
    uint8_t* target = code + kTargets + 4 * i;
    target[0] = 0x11;  // sipush i
    target[1] = static_cast<uint8_t>(i >> 8);
    target[2] = static_cast<uint8_t>(i);
    target[3] = 0xac;  // ireturn
  }
  code[defaultTarget] = 0x03;  // iconst_0
  code[defaultTarget + 1] = 0xac;

  ASSERT_FALSE(jitEntry_hasSpecialEntry(m));
  VmHandle compiled;
  vsHandle_push(&compiled, jitCompiler_compile(&method.object, 0));
  ASSERT_NE(compiled.object, 0u) << "the table pushed a literal out of its load's reach";
  EXPECT_FALSE(vsException_isPending());
  // The reciprocal of 7 lies before the ADDLS pc that starts the table.
  const uint32_t* words = vsRef_as<uint32_t>(compiled.object + kCompiledCodeHeadBytes);
  const uint32_t count = vsCompiledCode_contents(compiled.object) / 4;
  int32_t literal = -1;
  int32_t table = -1;
  for (uint32_t i = 0; i < count && table < 0; ++i) {
    if (words[i] == 0x92492493u) literal = static_cast<int32_t>(i);
    if ((words[i] & 0xFFFFF0F0u) == 0x908FF000u) table = static_cast<int32_t>(i);
  }
  ASSERT_GE(table, 0);
  EXPECT_GE(literal, 0) << "the pool is placed before the table";
  vsHandle_close(&model);
}

}  // namespace jit_branches_test
