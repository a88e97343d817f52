// Sizes and failures of the typed allocators, and object shrinking.
#include <gtest/gtest.h>

#include "tests/core/exception_double.h"
#include "tests/core/heap_fixture.h"
#include "vm/core/memory/gc_front.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/roots.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/vm_control.h"

namespace {

using AllocationTest = HeapTest;

// Allocation bumps this top, so each test reads it before and after a request to learn how many
// bytes the request took, or to prove it took none.
VmWord top() { return vsVmGlobals.allocationTop; }

TEST_F(AllocationTest, ByteArraysTakeTheirRoundedSize) {
  const struct {
    int32_t n;
    uint32_t bytes;
  } cases[] = {{0, 8}, {1, 12}, {2, 12}, {3, 12}, {4, 12}, {5, 16}};
  for (const auto& c : cases) {
    const VmWord before = top();
    const VmRef array = vsJavaHeap_newByteArray(c.n);
    // The new array starts exactly at the old top, so the change in top is the array's whole size.
    ASSERT_EQ(array, before);
    EXPECT_EQ(top() - before, c.bytes) << "byte[" << c.n << "]";
    EXPECT_EQ(vsRef_as<ArrayObject>(array)->length, c.n);
    EXPECT_TRUE(vsObject_isByteArray(array));
  }
}

// An empty char array is a fresh 8-byte object on each call. Empty short and Object arrays come
// back as the same root objects every time and leave top where it was.
TEST_F(AllocationTest, EmptyCharArrayIsNewButEmptyShortAndObjectArraysAreShared) {
  const VmWord before = top();
  const VmRef chars = vsJavaHeap_newCharArray(0);
  EXPECT_EQ(chars, before);
  EXPECT_EQ(top() - before, 8u);
  EXPECT_NE(vsJavaHeap_newCharArray(0), chars);

  const VmWord unchanged = top();
  // Use the root's name as it stands; the test only checks that the call returns that root and
  // allocates nothing.
  EXPECT_EQ(vsJavaHeap_newShortArray(0), vsRoot(kRootEmptyExceptionTable));
  EXPECT_EQ(vsJavaHeap_newShortArray(0), vsRoot(kRootEmptyExceptionTable));
  EXPECT_EQ(vsJavaHeap_newObjectArray(0), vsRoot(kRootEmptyObjectArray));
  EXPECT_EQ(vsJavaHeap_newObjectArray(0), vsRoot(kRootEmptyObjectArray));
  EXPECT_EQ(top(), unchanged);
}

// A negative length returns 0, leaves NegativeArraySizeException pending and allocates nothing.
TEST_F(AllocationTest, NegativeLengthRaisesNegativeArraySize) {
  const VmWord before = top();
  EXPECT_EQ(vsJavaHeap_newIntArray(-1), 0u);
  EXPECT_TRUE(vsException_isPending());
  EXPECT_EQ(vsTestException_last().className, "java/lang/NegativeArraySizeException");
  EXPECT_EQ(top(), before);
}

TEST_F(AllocationTest, TooLongArrayRaisesOutOfMemoryWithoutCollecting) {
  // In the start-up phase reaching the front end would end the VM.
  vsVmState().startupPhase = 1;
  const VmWord before = top();
  // The request fails with the shared OutOfMemoryError root and top unmoved, so no collection ran
  // and nothing was allocated.
  EXPECT_EQ(vsJavaHeap_newByteArray(0x8000001), 0u);
  EXPECT_EQ(vsPendingException(), vsRoot(kRootOutOfMemoryError));
  EXPECT_EQ(top(), before);
  // Reset the phase so the tests after this one run as after start-up.
  vsVmState().startupPhase = 0;
}

TEST_F(AllocationTest, ExhaustedHeapRaisesOutOfMemoryAfterStartUp) {
  // The collections before the failure may reclaim, never allocate.
  const VmWord before = top();
  // Collections run before this failure, so top may drop below `before` but never rise; hence
  // EXPECT_LE.
  EXPECT_EQ(vsJavaHeap_newByteArray(0x8000000), 0u);
  EXPECT_EQ(vsPendingException(), vsRoot(kRootOutOfMemoryError));
  EXPECT_LE(top(), before);
}

TEST_F(AllocationTest, BlocksLargerThanTheHeapRaiseOutOfMemoryWithoutCollecting) {
  // No collection and no space from the native area can make room for
  // these: the answer is the one the collections would have reached. The
  // garbage left before each request shows whether a collection ran.
  const uint32_t heap = vsJavaHeap_heapSizeSetting();
  const struct {
    const char* what;
    VmRef (*allocate)(uint32_t heap);
  } cases[] = {
      {"block of the heap's size + 4", [](uint32_t h) { return vsJavaHeap_allocate(h + 4); }},
      {"byte array of the heap's size",
       [](uint32_t h) { return vsJavaHeap_newByteArray(static_cast<int32_t>(h)); }},
      {"largest int array", [](uint32_t) { return vsJavaHeap_newIntArray(0x8000000); }},
  };
  for (const auto& c : cases) {
    ASSERT_NE(vsJavaHeap_newIntArray(64), 0u) << c.what;
    const VmWord before = top();
    EXPECT_EQ(c.allocate(heap), 0u) << c.what;
    EXPECT_EQ(vsPendingException(), vsRoot(kRootOutOfMemoryError)) << c.what;
    EXPECT_EQ(top(), before) << c.what;
    // Clear the error so each case's check sees only the exception its own request raised.
    vsTestException_clear();
  }
  // A block of the heap's size itself still goes through the collections,
  // which reclaim the garbage.
  ASSERT_NE(vsJavaHeap_newIntArray(64), 0u);
  const VmWord before = top();
  EXPECT_EQ(vsJavaHeap_allocate(heap), 0u);
  EXPECT_EQ(vsPendingException(), vsRoot(kRootOutOfMemoryError));
  // Top falling below `before` shows the int[64] garbage was reclaimed by the collections this
  // request went through.
  EXPECT_LT(top(), before);
  vsTestException_clear();
  // After the failure the heap still serves small requests.
  EXPECT_NE(vsJavaHeap_newIntArray(4), 0u);
}

TEST_F(AllocationTest, InstancesOfSizeStoreTheClassItself) {
  // The class slot's address is passed; word 0 of the object holds that class, word 1 its class
  // info, and the remaining word starts zeroed.
  const VmRef near = vsJavaHeap_newInstanceOfSize(&vsRoot(kRootString), 12);
  ASSERT_NE(near, 0u);
  const VmWord* words = vsRef_as<VmWord>(near);
  EXPECT_EQ(words[0], vsRoot(kRootString));
  EXPECT_EQ(words[1], vsRoot_as<ClassRecord>(kRootString)->classInfo.raw);
  EXPECT_EQ(words[2], 0u);
  EXPECT_EQ(vsObject_kind(near), kKindNear);
}

TEST_F(AllocationTest, MethodRecordPointsAtItsOwnEntryWord) {
  const VmRef method = vsJavaHeap_newMethod(7);
  ASSERT_NE(method, 0u);
  MethodRecord* m = vsRef_as<MethodRecord>(method);
  EXPECT_EQ(m->codeLength, 7);
  // A new method's entry word points at the record's own entry field, not at any separate block.
  EXPECT_EQ(m->entryWord.get(), &m->ownEntry);
  EXPECT_EQ(vsObject_kind(method), kKindMethod);
}

TEST_F(AllocationTest, ClassInfoRefusesASizeItsRecordCannotHold) {
  // The requested size does not fit what the record can hold, so the call returns 0 with
  // OutOfMemoryError pending.
  EXPECT_EQ(vsJavaHeap_newClassInfo(0x3000, 0, 0x8000, false), 0u);
  EXPECT_EQ(vsPendingException(), vsRoot(kRootOutOfMemoryError));
}

TEST_F(AllocationTest, CountsWhoseSizeOverflowsAWordFail) {
  const VmWord before = top();
  const struct {
    const char* what;
    VmRef (*allocate)();
  } cases[] = {
      {"pair array", [] { return vsJavaHeap_newPairArray(0x20000000); }},
      {"counted record", [] { return vsJavaHeap_newCountedRecord(0x40000000); }},
      {"stack chunk", [] { return vsJavaHeap_newStackChunk(0xfffffff0u); }},
      {"compiled code", [] { return vsJavaHeap_newCompiledCode(0x1000000); }},
      {"constant pool", [] { return vsJavaHeap_newWordRecord(0x10000); }},
  };
  for (const auto& c : cases) {
    // Each count is large enough that its byte size overflows a word; the allocator reports
    // OutOfMemoryError instead of taking a wrapped, small size.
    EXPECT_EQ(c.allocate(), 0u) << c.what;
    EXPECT_EQ(vsPendingException(), vsRoot(kRootOutOfMemoryError)) << c.what;
    // Clear the pending exception directly so the next case's check sees only its own failure.
    vsPendingException() = 0;
  }
  // None of the five failures moved top.
  EXPECT_EQ(top(), before);
}

TEST_F(AllocationTest, ArrayOfAnElementClassUsesItsArrayClass) {
  const VmRef strings = vsJavaHeap_newArrayOf(&vsRoot(kRootString), 3);
  ASSERT_NE(strings, 0u);
  const ClassRecord* arrayClass = vsObject_class(strings);
  EXPECT_EQ(arrayClass, vsRoot_as<ClassRecord>(kRootString)->arrayClass.get());
  EXPECT_EQ(arrayClass->elementOrLink, vsRoot(kRootString));
  EXPECT_EQ(vsRef_as<ArrayObject>(strings)->length, 3);
  // A second array of the same element class reuses the array class created for the first.
  EXPECT_EQ(vsObject_class(vsJavaHeap_newArrayOf(&vsRoot(kRootString), 1)), arrayClass);
  EXPECT_EQ(vsJavaHeap_newArrayOf(&vsRoot(kRootString), -2), 0u);
  EXPECT_EQ(vsTestException_last().className, "java/lang/NegativeArraySizeException");
}

TEST_F(AllocationTest, StackChunksAreLinkedAtTheHead) {
  const VmRef first = vsJavaHeap_newStackChunk(64);
  const VmRef second = vsJavaHeap_newStackChunk(32);
  // Chunks are pushed at the head of the list, so the newest is first and links to the one made
  // before it.
  EXPECT_EQ(vsJavaHeap.stackChunkList, second);
  EXPECT_EQ(vsRef_as<StackChunk>(second)->next, first);
  EXPECT_EQ(vsRef_as<StackChunk>(second)->length, 32u);
}

TEST_F(AllocationTest, ConstantPoolOfTheParserHasItsTagArray) {
  const VmRef pool = vsJavaHeap_newConstantPool(6);
  ASSERT_NE(pool, 0u);
  const ConstantPool* p = vsRef_as<ConstantPool>(pool);
  EXPECT_EQ(p->count, 6);
  ASSERT_NE(p->tags, 0u);
  EXPECT_TRUE(vsObject_isByteArray(p->tags));
  // The tag array is a byte array with one entry per pool slot, here 6.
  EXPECT_EQ(vsRef_as<ArrayObject>(p->tags)->length, 6);
}

// A compacting collection before the record's allocation slides the name
// down over the dead array below it; the record names it where it went.
TEST_F(AllocationTest, ClassLoadingRecordKeepsItsNameThroughACompaction) {
  ASSERT_NE(vsJavaHeap_newByteArray(64), 0u);  // dies at once
  VmHandle name;
  vsHandle_push(&name, vsJavaHeap_newByteArray(4));
  ASSERT_NE(name.object, 0u);
  const VmRef before = name.object;
  // This stress setting makes the record's allocation collect and compact first; it is reset right
  // after so later allocations in the test do not collect.
  vsGC_stress = GcStress{1, 1, 1, 0};
  const VmRef record = vsJavaHeap_newClassLoadingRecord(name.object);
  vsGC_stress = GcStress{0, 0, 0, 0};
  ASSERT_NE(record, 0u);
  // If the name had not moved, the check below could not tell the old address from the new one.
  ASSERT_NE(name.object, before) << "the collection did not move the name";
  // Word 3 of the record must equal the name's address after the move, as read through the handle.
  EXPECT_EQ(vsRef_as<VmWord>(record)[3], name.object);
  vsHandle_close(&name);
}

TEST_F(AllocationTest, ShrinkingLeavesAFillerOrAnEmptyByteArray) {
  // int[4] is 24 bytes; int[3] 20 and int[2] 16.
  struct Case {
    int32_t newLength;
    bool keepHead;
  };
  for (const Case c : {Case{3, true}, Case{3, false}, Case{2, true}, Case{2, false}}) {
    VmRef array = vsJavaHeap_newIntArray(4);
    const VmWord header = vsRef_as<VmWord>(array)[0];
    // int[3] gives (12 + 11) & ~3 = 20 and int[2] gives 16, so d below is 4 or 8.
    const uint32_t newSize = (4u * c.newLength + 11) & ~3u;
    const VmRef shrunk = vsJavaHeap_shrinkObject(&array, 24, newSize, c.keepHead);
    const uint32_t d = 24 - newSize;
    // Keeping the head frees the tail at array + newSize. Otherwise the freed head is at `array`,
    // and the object now starts d bytes higher.
    const VmRef freed = c.keepHead ? array + newSize : array;
    EXPECT_EQ(shrunk, c.keepHead ? array : array + d);
    // The header word is carried to wherever the shrunk object now starts.
    EXPECT_EQ(vsRef_as<VmWord>(shrunk)[0], header);
    // The test writes the new length itself, so the object's length matches its new bytes when the
    // heap is walked at the end.
    vsRef_as<ArrayObject>(shrunk)->length = c.newLength;
    // A 4-byte gap becomes a one-word filler. An 8-byte gap becomes an empty byte array, which
    // takes 8 bytes as in the first test.
    if (d == 4) {
      EXPECT_EQ(vsObject_kind(freed), kKindOneWordNear);
    } else {
      EXPECT_TRUE(vsObject_isByteArray(freed));
      EXPECT_EQ(vsRef_as<ArrayObject>(freed)->length, 0);
    }
    EXPECT_EQ(vsJavaHeap_objectSize(freed), d);
  }
  // When the old and new sizes are equal, the object is returned where it was.
  EXPECT_EQ(vsJavaHeap_shrinkObject(&vsRoot(kRootOutOfMemoryError), 8, 8, true), vsRoot(kRootOutOfMemoryError));
  // The walk must get from the heap's start to its top through every filler left above.
  vsTestHeap_walk();
}

}  // namespace
