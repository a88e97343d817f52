// Registers and values of a compilation on the started core: the rotating
// allocation order, eviction of registers that cache frame slots (a changed
// slot is stored, a loaded one is not), exhaustion failing the compilation,
// reference counts through values, object constants' flags and the
// folding of final statics.
#include "vm/compiler/jit_values.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "tests/core/core_fixture.h"
#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_frame.h"
#include "vm/compiler/jit_registers.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/string_factory.h"
#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"

namespace jit_values_test {

namespace {

constexpr uint32_t kBuffer = 4096;

// A compilation on a fresh code object; it lives on the test's low stack,
// as its handles are VM words.
struct Compilation {
  Compilation() {
    vsHandle_push(&code, vsJavaHeap_newCompiledCode(kBuffer));
    jitContext_init(&c, &code.object, kBuffer);
  }
  ~Compilation() {
    jitContext_fin(&c);
    vsHandle_close(&code);
  }
  std::vector<uint32_t> words() const {
    const uint32_t* at = vsRef_as<uint32_t>(code.object + kCompiledCodeHeadBytes);
    return std::vector<uint32_t>(at, at + c.assembler.pos / 4);
  }
  // A current frame of n locals and a stack of 4.
  void frame(int32_t locals) { c.frame.object = jitFrame_new(locals, 4); }
  // Slot i caches register r in the state.
  void cache(int32_t slot, uint32_t r, int8_t state) {
    JitFrameEntry* e = jitFrame_entry(c.frame.object, slot);
    *e = JitFrameEntry{kTypeInt, kJitWhereRegister, state, 0, r, 0};
  }

  VmHandle code;
  JitContext c;
};

uint32_t str(uint32_t r, uint32_t base, int32_t offset) {
  return *armEnc_memImm(ArmCond::AL, false, false, r, base, offset, ArmIndex::Offset);
}

using JitValuesTest = CoreTest;

TEST_F(JitValuesTest, RegistersComeInTheRotatingOrderUntilTheCompilationFails) {
  Compilation k;
  const std::vector<int32_t> order = {0, 1, 2, 3, 4, 7, 8, 9, 10, 12, 14};
  std::vector<int32_t> given;
  for (size_t i = 0; i < order.size(); ++i) given.push_back(jitReg_allocate(&k.c));
  EXPECT_EQ(given, order);
  EXPECT_TRUE(jitContext_ok(&k.c));
  // All eleven hold values: nothing is found, and the compilation fails
  // for good; what is emitted afterwards never writes pc.
  EXPECT_EQ(jitReg_allocate(&k.c), -1);
  EXPECT_EQ(k.c.status, kJitStatusFailed);
  JitValue v;
  jitValue_init(&v, kTypeInt);
  jitValue_setInt(&k.c, &v, 0x12345678);
  jitValue_materialize(&k.c, &v);
  for (uint32_t w : k.words()) EXPECT_NE((w >> 12) & 0xF, kArmPc) << std::hex << w;
  // Releasing r4 makes it the next one found, then the cycle is full again.
  jitReg_release(&k.c, 4);
  EXPECT_EQ(jitReg_tryAllocate(&k.c), 4);
  EXPECT_EQ(jitReg_tryAllocate(&k.c), -1);
  for (uint32_t r : {5u, 6u, 11u, 13u, 15u}) EXPECT_EQ(jitReg_count(&k.c, r), 0) << "r" << r;
}

TEST_F(JitValuesTest, OnlyTheEvictingSearchTakesCachingRegistersAndStoresChangedSlots) {
  Compilation k;
  k.frame(3);
  k.cache(0, 0, kJitChanged);
  k.cache(1, 1, kJitLoaded);
  // Every other allocatable register holds a value.
  for (uint32_t r : {2u, 3u, 4u, 7u, 8u, 9u, 10u, 12u, 14u}) jitReg_addRef(&k.c, r);
  EXPECT_TRUE(jitReg_isCached(&k.c, 0));
  EXPECT_EQ(jitReg_tryAllocate(&k.c), -1) << "the non-evicting search never evicts";
  EXPECT_TRUE(k.words().empty());
  EXPECT_TRUE(jitReg_haveFree(&k.c, 2, kJitNextRegister, k.c.freeCursor, true));
  EXPECT_FALSE(jitReg_haveFree(&k.c, 1, kJitNextRegister, k.c.freeCursor, false));
  // r0 caches local 0, changed: it is stored to [r11, #8 + 4 * 2] first.
  EXPECT_EQ(jitReg_allocate(&k.c), 0);
  EXPECT_EQ(k.words(), std::vector<uint32_t>{str(0, kArmFrameReg, 16)});
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 0)->state, kJitInMemory);
  // r1 caches local 1, loaded: taken without a store.
  EXPECT_EQ(jitReg_allocate(&k.c), 1);
  EXPECT_EQ(k.words().size(), 1u);
  EXPECT_EQ(jitFrame_entry(k.c.frame.object, 1)->state, kJitInMemory);
  EXPECT_TRUE(jitContext_ok(&k.c));
}

TEST_F(JitValuesTest, ClaimingAndUncachingEndCachingOfStackSlotsAndLongs) {
  Compilation k;
  k.frame(1);
  // An int on the stack (slot 1) in r12, changed; a long (slots 2, 3) in
  // r3:r4, changed; r6 stands for slot 3.
  jitFrame_head(k.c.frame.object)->top = 3;
  jitFrame_head(k.c.frame.object)->spTop = 3;
  k.cache(1, 12, kJitChanged);
  *jitFrame_entry(k.c.frame.object, 2) = JitFrameEntry{kTypeLong, kJitWhereRegister, kJitChanged, 0, 3, 0};
  *jitFrame_entry(k.c.frame.object, 3) = JitFrameEntry{kJitNoValue, kJitWhereRegister, kJitChanged, 0, 4, 0};
  jitFrame_head(k.c.frame.object)->constMask = 1u << 12;
  EXPECT_EQ(jitReg_claim(&k.c, 12), 12u);
  EXPECT_EQ(jitReg_count(&k.c, 12), 1);
  EXPECT_FALSE(jitReg_isCached(&k.c, 12));
  EXPECT_EQ(jitFrame_head(k.c.frame.object)->constMask, 0u);
  // The long's high register: both words go back, the low one 4 bytes
  // below the slot's address.
  jitFrame_uncache(&k.c, &k.c.frame.object, 4);
  EXPECT_EQ(k.words(), (std::vector<uint32_t>{str(12, kArmJavaStackReg, 8), str(3, kArmJavaStackReg, 0),
                                              str(4, kArmJavaStackReg, 4)}));
  EXPECT_FALSE(jitReg_isCached(&k.c, 3));
}

TEST_F(JitValuesTest, ValuesHoldAndDropTheirReferences) {
  Compilation k;
  JitValue wide, narrow, copy, constant;
  jitValue_init(&wide, kTypeLong);
  jitValue_init(&narrow, kTypeInt);
  jitValue_init(&copy, kTypeInt);
  jitValue_init(&constant, kTypeInt);
  const auto lo = static_cast<uint32_t>(jitReg_allocate(&k.c));
  const auto hi = static_cast<uint32_t>(jitReg_allocate(&k.c));
  jitValue_setRegisterPair(&k.c, &wide, kTypeLong, lo, hi);
  jitValue_copy(&k.c, &wide, &copy);
  EXPECT_EQ(jitReg_count(&k.c, lo), 2);
  EXPECT_EQ(jitReg_count(&k.c, hi), 2);
  jitValue_release(&k.c, &copy);
  jitValue_release(&k.c, &wide);
  EXPECT_EQ(jitReg_count(&k.c, lo), 0) << "a long drops both registers";
  EXPECT_EQ(jitReg_count(&k.c, hi), 0);
  // Constants hold no register.
  jitValue_setLong(&k.c, &wide, -2);
  jitValue_copy(&k.c, &wide, &constant);
  for (uint32_t r = 0; r < kJitRegisterCount; ++r) EXPECT_EQ(jitReg_count(&k.c, r), 0) << "r" << r;
  EXPECT_EQ(constant.low, 0xFFFFFFFEu);
  EXPECT_EQ(constant.high, 0xFFFFFFFFu);
  // A register value moved to fresh registers: MOV, the old one released.
  const auto r = static_cast<uint32_t>(jitReg_allocate(&k.c));
  jitValue_setRegister(&k.c, &narrow, kTypeInt, r);
  const int32_t before = k.c.assembler.pos;
  jitValue_copyToFresh(&k.c, &narrow);
  EXPECT_NE(narrow.low, r);
  EXPECT_EQ(jitReg_count(&k.c, r), 0);
  EXPECT_EQ(jitReg_count(&k.c, narrow.low), 1);
  EXPECT_EQ(k.c.assembler.pos - before, 4);
  EXPECT_EQ(k.words().back(), *armEnc_dataProcessing(ArmCond::AL, ArmOp::MOV, false, narrow.low, 0, r));
  // A constant long materialised takes two registers and loads both words.
  jitValue_materialize(&k.c, &wide);
  EXPECT_EQ(wide.where, kJitWhereRegister);
  EXPECT_EQ(jitReg_count(&k.c, wide.low), 1);
  EXPECT_EQ(jitReg_count(&k.c, wide.high), 1);
  jitValue_release(&k.c, &wide);
  jitValue_release(&k.c, &narrow);
  jitValue_release(&k.c, &constant);
}

TEST_F(JitValuesTest, ObjectConstantsCarryTheirFlags) {
  Compilation k;
  VmHandle object;
  vsHandle_pushEmpty(&object);
  JitValue v;
  jitValue_init(&v, kTypeObject);
  jitValue_setObject(&k.c, &v, &object.object);
  EXPECT_EQ(v.where, kJitWhereConstant);
  EXPECT_EQ(v.flags, kJitValueNull | kJitValueFixed);
  // A String of the heap.
  const uint8_t text[] = {'a', 'b'};
  object.object = vsJavaHeap_newStringFromUtf8(text, 2);
  ASSERT_NE(object.object, 0u);
  jitValue_setObject(&k.c, &v, &object.object);
  EXPECT_EQ(v.where, kJitWhereRegister);
  EXPECT_EQ(v.flags, kJitValueNonNull | kJitValueString);
  // An object outside the heap: a header of its own, of class Object.
  static_assert(sizeof(ObjectNear) == 12);
  VmWord outside[4] = {};
  ObjectNear near{};
  near.classRecord = vsRoot_as<ClassRecord>(kRootObject);
  outside[0] = vsWord_fromPointer(&near);
  object.object = vsWord_fromPointer(outside);
  ASSERT_TRUE(object.object < vsVmGlobals.heapLow || object.object >= vsVmGlobals.heapHigh);
  jitValue_setObject(&k.c, &v, &object.object);
  EXPECT_EQ(v.flags, kJitValueNonNull | kJitValueFixed);
  jitValue_release(&k.c, &v);
  EXPECT_TRUE(jitContext_ok(&k.c));
  vsHandle_close(&object);
}

TEST_F(JitValuesTest, FinalStaticsFoldOnlyOnceTheirHolderIsInitialised) {
  Compilation k;
  // A stand-in holder: a class record head with its statics behind it, and
  // a mirror for the initialisation status.
  alignas(8) uint8_t record[kFirstStaticOffset + 16] = {};
  alignas(8) uint8_t mirror[64] = {};
  ClassRecord* holder = reinterpret_cast<ClassRecord*>(record);
  holder->mirror = reinterpret_cast<ClassMirror*>(mirror);
  vsClass_setInitialized(holder);
  uint8_t* statics = record + kFirstStaticOffset;
  const struct {
    int32_t type;
    std::vector<uint8_t> bytes;
    uint32_t low, high;
    uint8_t valueType;
  } kCases[] = {
      {kTypeBoolean, {1}, 1, 0, kTypeInt},
      {kTypeChar, {0xFF, 0xFF}, 0xFFFF, 0, kTypeInt},
      {kTypeByte, {0x80}, 0xFFFFFF80, 0, kTypeInt},
      {kTypeShort, {0x00, 0x80}, 0xFFFF8000, 0, kTypeInt},
      {kTypeInt, {0x78, 0x56, 0x34, 0x12}, 0x12345678, 0, kTypeInt},
      {kTypeFloat, {0x00, 0x00, 0x80, 0x3F}, 0x3F800000, 0, kTypeFloat},
      {kTypeLong, {1, 2, 3, 4, 5, 6, 7, 8}, 0x04030201, 0x08070605, kTypeLong},
      {kTypeDouble, {0, 0, 0, 0, 0, 0, 0xF0, 0x3F}, 0, 0x3FF00000, kTypeDouble},
  };
  FieldEntry field{kFieldFinal | kFieldStatic, 0, 0, 0, static_cast<uint16_t>(kFirstStaticOffset)};
  JitValue v;
  jitValue_init(&v, kTypeInt);
  for (const auto& c : kCases) {
    std::fill(statics, statics + 16, 0);
    std::copy(c.bytes.begin(), c.bytes.end(), statics);
    ASSERT_TRUE(jitValue_foldStaticField(&k.c, &v, holder, &field, c.type)) << c.type;
    EXPECT_EQ(v.where, kJitWhereConstant) << c.type;
    EXPECT_EQ(v.type, c.valueType) << c.type;
    EXPECT_EQ(v.low, c.low) << c.type;
    if (c.type == kTypeLong || c.type == kTypeDouble) {
      EXPECT_EQ(v.high, c.high) << c.type;
    }
  }
  // A reference: an old object folds into a register; a young one and a
  // field of a holder not yet initialised are left as they were.
  VmHandle young;
  vsHandle_push(&young, vsJavaHeap_newIntArray(2));
  VmHandle old;
  vsHandle_push(&old, vsJavaHeap_newIntArray(2));
  vsGC_requestFullCollection();
  vsGC_collect(0);
  young.object = vsJavaHeap_newIntArray(2);
  ASSERT_LT(old.object, vsJavaHeap.youngStart);
  ASSERT_GE(young.object, vsJavaHeap.youngStart);
  jitValue_setInt(&k.c, &v, 7);
  std::memcpy(statics, &young.object, 4);
  EXPECT_FALSE(jitValue_foldStaticField(&k.c, &v, holder, &field, kTypeArray));
  EXPECT_EQ(v.low, 7u);
  std::memcpy(statics, &old.object, 4);
  ASSERT_TRUE(jitValue_foldStaticField(&k.c, &v, holder, &field, kTypeArray));
  EXPECT_EQ(v.where, kJitWhereRegister);
  EXPECT_EQ(v.flags, kJitValueNonNull);
  jitValue_release(&k.c, &v);
  jitValue_setInt(&k.c, &v, 7);
  vsClass_clearInitialized(holder);
  statics[0] = 5;
  EXPECT_FALSE(jitValue_foldStaticField(&k.c, &v, holder, &field, kTypeInt));
  EXPECT_EQ(v.low, 7u);
  // Not final, or not static: never folded.
  vsClass_setInitialized(holder);
  for (uint16_t flags : {uint16_t{kFieldStatic}, uint16_t{kFieldFinal}}) {
    field.accessFlags = flags;
    EXPECT_FALSE(jitValue_foldStaticField(&k.c, &v, holder, &field, kTypeInt)) << flags;
  }
  vsHandle_close(&young);
}

}  // namespace

}  // namespace jit_values_test
