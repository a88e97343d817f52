// The heap verifier of the collector-debugging core: a booted heap and the
// heap after each kind of collection verify (the verifier runs around every
// collection here, since this test links the gcdebug core), also where the
// compactions find no room for their page bases, and each kind of damage is
// reported with its place as the VM ends.
#include <gtest/gtest.h>

#include <cctype>
#include <cstddef>
#include <cstdio>
#include <string>

#include "tests/core/code_among_arrays.h"
#include "tests/core/heap_fixture.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/gc_marking.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/heap_verifier.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/native_area.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/model_flags.h"
#include "vm/core/model/vm_globals.h"

namespace {

std::string hex(VmWord address) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08x", address);
  return text;
}

// An Object[] of `n` fresh int[1] in a handle.
void filledArray(VmHandle* handle, int n) {
  vsHandle_push(handle, vsJavaHeap_newObjectArray(n));
  for (int i = 0; i < n; ++i) {
    const VmRef element = vsJavaHeap_newIntArray(1);
    EXPECT_NE(element, 0u);
    vsJavaHeap_storeReference(&vsRef_as<ObjectArray>(handle->object)->elements[i], element);
  }
}

using HeapVerifierTest = HeapTest;

TEST_F(HeapVerifierTest, ABootedHeapAndTheHeapAfterEachKindOfCollectionVerify) {
  vsHeapVerifier_run(true);
  VmHandle array;
  filledArray(&array, 40);
  VmRef block;
  ASSERT_NE(vsJavaHeap_newOldByteArray(100, &block), 0u);
  vsJavaHeap_storeReference(&vsRef_as<ObjectArray>(array.object)->elements[3], block);
  VmRef dropped;
  ASSERT_NE(vsJavaHeap_newOldByteArray(60, &dropped), 0u);
  vsHeapVerifier_run(false);
  // Full (the first after the boot), young, full again and the one that
  // moves nothing: each runs the verifier before and after.
  EXPECT_EQ(vsGC_collect(0), 1);
  VmHandle young;
  filledArray(&young, 10);
  vsJavaHeap_storeReference(&vsRef_as<ObjectArray>(array.object)->elements[6], young.object);
  vsHeapVerifier_run(true);
  EXPECT_EQ(vsGC_collect(0), 0);
  vsRef_as<ObjectArray>(array.object)->elements[5] = 0;
  vsGC_requestFullCollection();
  EXPECT_EQ(vsGC_collect(0), 1);
  vsGC_fullCollection();
  vsHeapVerifier_run(true);
  vsHandle_close(&array);
}

// A large growable heap (its native area empty), filled close to its end
// before each collection: above the region there is no room for the
// compaction's page bases. The heap starts in the middle of a page, as a
// device's memory split may place it, so that half of its compaction
// blocks (2 KiB at this size) straddle a page start; where an array and
// compiled code meet inside one of those, the code cannot start a page of
// its own and stays beside the array, which the collector notes for the
// run (the verifier then leaves its page check out).
class HeapWithoutRoomForPageBasesTest : public HeapTest {
 protected:
  static constexpr uint32_t kHeapMin = 12u << 20;
  HeapWithoutRoomForPageBasesTest() : HeapTest(kHeapMin, kHeapMin + (1u << 20), 1024) {}
};

// Compiled code among arrays, as the collector's test of the page rule
// lays it, and before each collection garbage up to a kilobyte below heap
// end: every slot's object keeps its contents through full and young
// collections that find no room for page bases, and the heap verifies
// around each of them.
TEST_F(HeapWithoutRoomForPageBasesTest, CompactionsKeepEveryObjectAndTheHeapVerifies) {
  constexpr uint32_t kSlack = 1024;
  ASSERT_NE(vsVmGlobals.heapLow % kHeapPageBytes, 0u);
  CodeAmongArrays heap;
  int collections[2] = {0, 0};  // young, full
  for (int round = 0; round < 12; ++round) {
    ASSERT_NO_FATAL_FAILURE(heap.churn()) << "round " << round;
    // An allocation that collects first lands lower: the filling goes on.
    while (vsVmGlobals.heapHigh - vsVmGlobals.allocationTop > kSlack + 12) {
      const uint32_t rest = vsVmGlobals.heapHigh - vsVmGlobals.allocationTop;
      ASSERT_NE(vsJavaHeap_newIntArray(static_cast<int32_t>((rest - kSlack - 12) / 4)), 0u);
    }
    if (round % 3 == 0) vsGC_requestFullCollection();
    const int full = vsGC_collect(0);
    ++collections[full];
    const std::string name = "round " + std::to_string(round) + (full != 0 ? " (full)" : " (young)");
    EXPECT_EQ(vsGC_state.pageBases, 0u) << name << ": page bases placed";
    ASSERT_FALSE(vsTestHeap_walk().empty()) << name;
    for (int32_t i = 0; i < CodeAmongArrays::kSlots; ++i) {
      if (heap.at(i) == 0) continue;
      EXPECT_EQ(CodeAmongArrays::marker(heap.at(i)), i) << name << ": slot " << i << "'s object";
    }
  }
  EXPECT_GT(collections[0], 0);
  EXPECT_GT(collections[1], 0);
  EXPECT_EQ(vsGC_state.codeSharesPages, 1u) << "no compiled code was left beside another object";
}

// One kind of damage to the heap around an Object[] of fresh int[1] (old
// objects when `tenured`), the report it must give and the address the
// report names.
struct Damage {
  const char* name;
  void (*apply)(ObjectArray* array);
  VmWord (*place)(ObjectArray* array);
  bool tenured;
  const char* what;
};

VmWord slot(ObjectArray* array, int i) { return vsWord_fromPointer(&array->elements[i]); }

const Damage kDamages[] = {
    {"a reference bent into the middle of an object",
     [](ObjectArray* a) { a->elements[1] = a->elements[2] + 4; },
     [](ObjectArray* a) { return slot(a, 1); }, false, "reference to no object start"},
    // One test takes a heap reference's range and word (heap_verifier.cpp):
    // a misaligned one and one above the top still fail as references.
    {"a reference bent off a word",
     [](ObjectArray* a) { a->elements[1] = a->elements[2] + 2; },
     [](ObjectArray* a) { return slot(a, 1); }, false, "reference to no object start"},
    {"a reference into the heap above its allocation top",
     [](ObjectArray* a) { a->elements[1] = vsVmGlobals.allocationTop + 16; },
     [](ObjectArray* a) { return slot(a, 1); }, false, "reference to no object start"},
    {"an old slot to a young object without its remembered bit",
     [](ObjectArray* a) { a->elements[0] = vsJavaHeap_newIntArray(2); },
     [](ObjectArray* a) { return slot(a, 0); }, true, "old slot to a young object not remembered"},
    {"a header off its near record",
     [](ObjectArray* a) { *vsRef_as<VmWord>(a->elements[2]) += 4; },
     [](ObjectArray* a) { return a->elements[2]; }, false, "class record"},
    {"a native free total that its free list does not add up to",
     [](ObjectArray*) { vsJavaHeap.freeTotal += 4; },
     [](ObjectArray*) { return vsJavaHeap.freeListHead; }, false, "native free total"},
    // A record whose slots the scanner gives out of address order (its
    // kind's own words after its table): the class info is allocated at
    // the allocation top, which the report's place is read from first.
    {"a class info's virtual-table word bent into the middle of an object",
     [](ObjectArray* a) {
       const VmRef info = vsJavaHeap_newClassInfo(2, 0, 0, false);
       vsRef_as<ClassInfo>(info)->vtable[1] = a->elements[2] + 4;
       vsJavaHeap_storeReference(&a->elements[7], info);
     },
     [](ObjectArray*) { return vsVmGlobals.allocationTop + VmWord{offsetof(ClassInfo, vtable)} + 4; }, false,
     "reference to no object start"},
    // The records whose slots rise with their index, reached without the
    // order test (heap_verifier.cpp): each allocated at the top, as above.
    {"a class info's fields word bent into the middle of an object",
     [](ObjectArray* a) {
       const VmRef info = vsJavaHeap_newClassInfo(2, 0, 0, false);
       vsRef_as<ClassInfo>(info)->fields = a->elements[2] + 4;
       vsJavaHeap_storeReference(&a->elements[7], info);
     },
     [](ObjectArray*) { return vsVmGlobals.allocationTop + VmWord{offsetof(ClassInfo, fields)}; }, false,
     "reference to no object start"},
    {"a pool's string entry bent into the middle of an object",
     [](ObjectArray* a) {
       const VmRef pool = vsJavaHeap_newConstantPool(3);
       ConstantPool* p = vsRef_as<ConstantPool>(pool);
       vsRef_as<ByteArray>(p->tags)->elements[2] = static_cast<int8_t>(kTagResolvedString);
       p->entries[2] = a->elements[2] + 4;
       vsJavaHeap_storeReference(&a->elements[7], pool);
     },
     [](ObjectArray*) { return vsVmGlobals.allocationTop + kPoolEntriesOffset + 8; }, false,
     "reference to no object start"},
    {"a stack map's long entry beyond the heap and the native area",
     [](ObjectArray* a) {
       const VmRef map = vsJavaHeap_newCountedRecord(3);
       vsRef_as<CountedRecord>(map)->words[1] = vsJavaHeap.nativeUpper + 64;
       vsJavaHeap_storeReference(&a->elements[7], map);
     },
     [](ObjectArray*) { return vsVmGlobals.allocationTop + VmWord{offsetof(CountedRecord, words)} + 4; },
     false, "reference outside the heap"},
    // A header on a word that passes the walk (it holds a class record)
    // but is neither a near record nor a lock record's near copy.
    {"a header on an int array's element that holds a class record",
     [](ObjectArray* a) {
       vsRef_as<IntArray>(a->elements[3])->elements[0] =
           static_cast<int32_t>(*vsRef_as<VmWord>(*vsRef_as<VmWord>(a->elements[4])));
       *vsRef_as<VmWord>(a->elements[4]) = a->elements[3] + kArrayElementsOffset;
     },
     [](ObjectArray* a) { return a->elements[4]; }, false, "locked header off its lock record"},
    // A method's own words (pool, exception table, stack map) come after
    // its entry word's target: both at the allocation top, as above.
    {"a method's stack-map word bent into the middle of an object",
     [](ObjectArray* a) {
       const VmRef method = vsJavaHeap_newMethod(1);
       vsRef_as<MethodRecord>(method)->stackMap = a->elements[2] + 4;
       vsJavaHeap_storeReference(&a->elements[7], method);
     },
     [](ObjectArray*) { return vsVmGlobals.allocationTop + VmWord{offsetof(MethodRecord, stackMap)}; }, false,
     "reference to no object start"},
    {"a method's entry word on its own pool word",
     [](ObjectArray* a) {
       const VmRef method = vsJavaHeap_newMethod(1);
       vsRef_as<VmWord>(method)[offsetof(MethodRecord, constantPool) / 4] = a->elements[2];
       vsRef_as<VmWord>(method)[offsetof(MethodRecord, entryWord) / 4] =
           method + VmWord{offsetof(MethodRecord, constantPool)};
       vsJavaHeap_storeReference(&a->elements[7], method);
     },
     [](ObjectArray*) { return vsVmGlobals.allocationTop + VmWord{offsetof(MethodRecord, constantPool)}; },
     false, "slot visited twice"},
    // An int[1] carved from the filler behind a compiled-code block, on
    // the block's page, both reached.
    {"an array on a compiled-code block's page",
     [](ObjectArray* a) {
       const VmRef block = vsJavaHeap_newCompiledCode(16);
       vsJavaHeap_storeReference(&a->elements[7], block);
       const VmRef array = block + vsCompiledCode_size(block);
       const VmWord byteArrayNear = *vsRef_as<VmWord>(array);  // the filler's
       *vsRef_as<VmWord>(array) = *vsRef_as<VmWord>(a->elements[2]);
       vsRef_as<IntArray>(array)->length = 1;
       vsJavaHeap_fillGap(array + 12, kHeapPageBytes - vsCompiledCode_size(block) - 12, 0, byteArrayNear);
       vsJavaHeap_storeReference(&a->elements[6], array);
     },
     [](ObjectArray*) {
       const VmWord block = (vsVmGlobals.allocationTop + kHeapPageBytes - 1) & ~(kHeapPageBytes - 1);
       return block + ((16 + 23) & ~3u);  // past the block of 16 bytes of contents
     },
     false, "object beside compiled code"},
    {"a reference beyond the heap and the native area",
     [](ObjectArray* a) { a->elements[4] = vsJavaHeap.nativeUpper + 64; },
     [](ObjectArray* a) { return slot(a, 4); }, false, "reference outside the heap"},
};

// The death tests fork without running the program again: qemu-arm could
// not start it again.
class FastDeathHeapTest : public HeapTest {
 protected:
  void SetUp() override {
    style_ = GTEST_FLAG_GET(death_test_style);
    GTEST_FLAG_SET(death_test_style, "fast");
    HeapTest::SetUp();
  }
  void TearDown() override {
    HeapTest::TearDown();
    GTEST_FLAG_SET(death_test_style, style_);
  }

 private:
  std::string style_;
};

class HeapVerifierDeathTest : public FastDeathHeapTest, public testing::WithParamInterface<Damage> {};

TEST_P(HeapVerifierDeathTest, ReportsTheDamageWithItsPlace) {
  const Damage& damage = GetParam();
  VmHandle array;
  filledArray(&array, 8);
  if (damage.tenured) {
    vsGC_requestFullCollection();
    ASSERT_EQ(vsGC_collect(0), 1);
  }
  vsHeapVerifier_run(true);
  ObjectArray* a = vsRef_as<ObjectArray>(array.object);
  EXPECT_DEATH(
      {
        damage.apply(a);
        vsHeapVerifier_run(true);
      },
      "heap verify: " + std::string(damage.what) + " at " + hex(damage.place(a)) + "\n(.|\n)*Fatal error: 139")
      << damage.name;
  vsHandle_close(&array);
}

// The remembered set is checked for old objects no root reaches too: the
// trace checks those it reaches, the rest come after it.
using HeapVerifierUnreachedDeathTest = FastDeathHeapTest;

TEST_F(HeapVerifierUnreachedDeathTest, AnUnreachedOldSlotToAYoungObjectWithoutItsBitIsReported) {
  VmHandle kept;
  filledArray(&kept, 4);
  VmHandle dropped;
  filledArray(&dropped, 2);
  vsGC_requestFullCollection();
  ASSERT_EQ(vsGC_collect(0), 1);
  ObjectArray* unreached = vsRef_as<ObjectArray>(dropped.object);
  vsHandle_close(&dropped);
  vsHeapVerifier_run(true);
  EXPECT_DEATH(
      {
        unreached->elements[0] = vsJavaHeap_newIntArray(2);
        vsHeapVerifier_run(true);
      },
      "heap verify: old slot to a young object not remembered at " + hex(slot(unreached, 0)) +
          "\n(.|\n)*Fatal error: 139");
  vsHandle_close(&kept);
}

INSTANTIATE_TEST_SUITE_P(Damages, HeapVerifierDeathTest, testing::ValuesIn(kDamages),
                         [](const testing::TestParamInfo<Damage>& info) {
                           std::string name;
                           for (const char* c = info.param.name; *c != 0; ++c)
                             if (std::isalnum(static_cast<unsigned char>(*c))) name += *c;
                           return name;
                         });

}  // namespace
