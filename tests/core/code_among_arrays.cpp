// Compiled-code blocks among int arrays (see code_among_arrays.h).
#include "tests/core/code_among_arrays.h"

#include <gtest/gtest.h>

#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/vm_globals.h"

namespace {

// Contents of a block of less than a page, of exactly a page (4073 + 23)
// and of several pages.
constexpr uint32_t kBlockContents[] = {16, 300, 4073, 9000};

// Reads the elements of the holder's current object. churn fetches them again after each
// allocation rather than reusing the pointer taken at the top of the loop.
VmRef* slotsOf(VmRef holder) { return vsRef_as<ObjectArray>(holder)->elements; }

}  // namespace

// The holder is an Object[] of kSlots (80) empty slots, kept in the slots_ handle for the
// fixture's life.
CodeAmongArrays::CodeAmongArrays() { vsHandle_push(&slots_, vsJavaHeap_newObjectArray(kSlots)); }

CodeAmongArrays::~CodeAmongArrays() { vsHandle_close(&slots_); }

// A linear congruential step whose 32-bit arithmetic wraps modulo 2^32. It uses only bits 16 and
// up, and returns a value from 0 to n - 1.
uint32_t CodeAmongArrays::pick(uint32_t n) {
  seed_ = seed_ * 1103515245u + 12345u;
  return (seed_ >> 16) % n;
}

VmRef CodeAmongArrays::at(int32_t slot) const { return slotsOf(slots_.object)[slot]; }

bool CodeAmongArrays::isBlock(VmRef object) {
  return vsObject_class(object)->instanceKind == kKindCompiledCode;
}

// For a block, reads the int32 just past its kCompiledCodeHeadBytes head; for an int array, reads
// element 0. churn writes the slot index to both places.
int32_t CodeAmongArrays::marker(VmRef object) {
  return isBlock(object) ? *vsRef_as<int32_t>(object + kCompiledCodeHeadBytes)
                         : vsRef_as<IntArray>(object)->elements[0];
}

void CodeAmongArrays::churn() {
  for (int32_t i = 0; i < kSlots; ++i) {
    VmRef* slot = slotsOf(slots_.object);
    // About one occupied slot in three is emptied; that slot is then filled again in the same
    // round.
    if (slot[i] != 0 && pick(3) == 0) slot[i] = 0;
    if (slot[i] != 0) continue;
    if (pick(2) == 0) {
      // This array is never stored, so it stays unreachable. A fatal assertion returns from churn
      // and ends the round.
      ASSERT_NE(vsJavaHeap_newIntArray(static_cast<int32_t>(pick(400))), 0u);  // garbage
    }
    VmRef object;
    if (pick(3) == 0) {
      object = vsJavaHeap_newCompiledCode(kBlockContents[pick(4)]);
      ASSERT_NE(object, 0u);
      EXPECT_EQ(object % kHeapPageBytes, 0u) << "a new block starts a page";
      *vsRef_as<int32_t>(object + kCompiledCodeHeadBytes) = i;
    } else {
      const VmWord top = vsVmGlobals.allocationTop;
      // The distance from top + 12 to the next page boundary. When top + 12 sits 8 bytes before
      // the boundary, toPage is 8 and n is 3. When it sits exactly on the boundary, the outer %
      // makes toPage 0 and n 1.
      const uint32_t toPage = (kHeapPageBytes - (top + 12) % kHeapPageBytes) % kHeapPageBytes;
      // One array in four is sized from toPage; the rest get from 1 to 1500 ints.
      const uint32_t n = pick(4) == 0 ? toPage / 4 + 1 : 1 + pick(1500);
      object = vsJavaHeap_newIntArray(static_cast<int32_t>(n));
      ASSERT_NE(object, 0u);
      vsRef_as<IntArray>(object)->elements[0] = i;
    }
    // The store goes through vsJavaHeap_storeReference, into elements fetched again after the
    // allocations.
    vsJavaHeap_storeReference(&slotsOf(slots_.object)[i], object);
  }
}
