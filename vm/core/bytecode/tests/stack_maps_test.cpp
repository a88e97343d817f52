// Compact reference maps: the two entry forms, compression of the parser's
// form, the lookup and the edits of a fused instruction sequence.
#include <gtest/gtest.h>

#include <initializer_list>
#include <vector>

#include "tests/core/heap_fixture.h"
#include "vm/core/bytecode/stack_maps.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/memory/write_barrier.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/vm_globals.h"

namespace stack_maps_test {

namespace {

using StackMapTest = HeapTest;

// One frame as the parser gives it: its bci and one type code per local and per stack slot. In
// these tests 7 is an object, 1 an int and 5 null.
struct Frame {
  uint16_t bci;
  std::vector<uint16_t> locals;
  std::vector<uint16_t> stack;
};

// The parser's form: per frame a short[] {bci, L, locals, S, stack} and a
// (here empty) name array.
VmRef parserMap(const std::vector<Frame>& frames) {
  VmHandle map;
  // Twice as many slots as frames. Even slots get each frame's type array, and odd slots, the name
  // arrays, stay empty.
  vsHandle_push(&map, vsJavaHeap_newObjectArray(static_cast<int32_t>(2 * frames.size())));
  for (size_t f = 0; f < frames.size(); ++f) {
    const Frame& fr = frames[f];
    // Three header shorts (bci, L, S) plus the types. The frame {3, {7, 1}, {5}} becomes {3, 2, 7,
    // 1, 1, 5}.
    const VmRef types = vsJavaHeap_newShortArray(static_cast<int32_t>(3 + fr.locals.size() + fr.stack.size()));
    int16_t* t = vsRef_as<ShortArray>(types)->elements;
    size_t at = 0;
    t[at++] = static_cast<int16_t>(fr.bci);
    t[at++] = static_cast<int16_t>(fr.locals.size());
    for (uint16_t v : fr.locals) t[at++] = static_cast<int16_t>(v);
    t[at++] = static_cast<int16_t>(fr.stack.size());
    for (uint16_t v : fr.stack) t[at++] = static_cast<int16_t>(v);
    // Stored through vsJavaHeap_storeReference, because the array on the heap now refers to a
    // freshly allocated one.
    vsJavaHeap_storeReference(&vsRef_as<ObjectArray>(map.object)->elements[2 * f], types);
  }
  const VmRef result = map.object;
  vsHandle_close(&map);
  return result;
}

VmRef compress(const std::vector<Frame>& frames) {
  VmHandle parser;
  vsHandle_push(&parser, parserMap(frames));
  VmHandle method;
  vsHandle_pushEmpty(&method);
  // The method handle stays empty. It gives compressMethod a rooted slot and nothing else.
  const VmRef result = vsStackMap_compressMethod(&method.object, &parser.object);
  vsHandle_close(&parser);
  return result;
}

// Views a compressed map as a counted record holding one word per entry.
CountedRecord* m(VmRef map) { return vsRef_as<CountedRecord>(map); }

// n slots of code 1, none of them a reference.
std::vector<uint16_t> ints(uint32_t n) { return std::vector<uint16_t>(n, 1); }

std::vector<uint32_t> bcis(VmRef map) {
  std::vector<uint32_t> out;
  for (uint32_t i = 0; i < m(map)->count; ++i) out.push_back(vsStackMap_bci(m(map), i));
  return out;
}

// A short word has bit 0 set, the stack count in bits 1 and 2, locals in bits 3 to 6, the bci in 9
// bits from bit 7 and a 16-bit mask from bit 16. That caps an entry at 3 stack slots, 15 locals,
// bci 511 and 16 slots in all, which is why {15,1} fits and {14,3} does not.
TEST_F(StackMapTest, AnEntryIsShortExactlyWhenItFits) {
  const struct {
    uint32_t locals, stack, bci;
    bool isShort;
  } cases[] = {{15, 1, 511, true}, {16, 0, 0, false}, {0, 4, 0, false}, {0, 0, 512, false},
               {14, 3, 0, false}, {0, 3, 0, true},   {0, 0, 0, true}};
  for (const auto& c : cases) {
    VmHandle map;
    vsHandle_push(&map, compress({{static_cast<uint16_t>(c.bci), ints(c.locals), ints(c.stack)}}));
    ASSERT_NE(map.object, 0u);
    SCOPED_TRACE(testing::Message() << "L " << c.locals << " S " << c.stack << " bci " << c.bci);
    EXPECT_EQ(vsStackMap_isShort(m(map.object), 0), c.isShort);
    EXPECT_EQ(vsStackMap_localCount(m(map.object), 0), c.locals);
    EXPECT_EQ(vsStackMap_stackCount(m(map.object), 0), c.stack);
    EXPECT_EQ(vsStackMap_bci(m(map.object), 0), c.bci);
    vsHandle_close(&map);
  }
}

TEST_F(StackMapTest, CompressionGivesTheExactWords) {
  VmHandle map;
  // Frame 0: locals object, int; stack null. Frame 1 (long by its bci):
  // locals double (two slots), a new site of offset 0x9000 (negative as a
  // signed value), an uninitialized this; stack int, object.
  vsHandle_push(&map, compress({{3, {7, 1}, {5}}, {600, {3, 10, 0x3000, 6}, {1, 7}}, {4, {}, {}}}));
  ASSERT_NE(map.object, 0u);
  ASSERT_EQ(m(map.object)->count, 3u);
  // Frame 0 traced: mask bits 16 and 18 are the object local 0 and the null stack slot 2, then bci
  // 3 << 7, 2 locals << 3, 1 stack slot << 1 and flag 1.
  EXPECT_EQ(m(map.object)->words[0], 0x50000u | 3u << 7 | 2u << 3 | 1u << 1 | 1u);
  EXPECT_EQ(m(map.object)->words[2], 4u << 7 | 1u);
  // bci 600 does not fit in 9 bits, so entry 1 is a short array. It holds 4 locals, 2 stack slots,
  // bci 600 and mask 0b101100, marking slots 2, 3 and 5.
  ASSERT_FALSE(vsStackMap_isShort(m(map.object), 1));
  const ShortArray* entry = vsRef_as<ShortArray>(m(map.object)->words[1]);
  ASSERT_EQ(entry->length, 4);
  EXPECT_EQ(entry->elements[0], 4);
  EXPECT_EQ(entry->elements[1], 2);
  EXPECT_EQ(entry->elements[2], 600);
  EXPECT_EQ(entry->elements[3], 0b101100);
  vsHandle_close(&map);
}

TEST_F(StackMapTest, ALongMaskRunsOnFromLocalsIntoTheStack) {
  std::vector<uint16_t> locals = ints(17);
  locals[16] = 7;
  VmHandle map;
  // 17 locals plus 2 stack slots need 19 mask bits, so the long form spreads them over two mask
  // shorts.
  vsHandle_push(&map, compress({{2, locals, {7, 1}}}));
  const ShortArray* entry = vsRef_as<ShortArray>(m(map.object)->words[0]);
  ASSERT_EQ(entry->length, 5);
  EXPECT_EQ(entry->elements[3], 0);
  // Slots 0 to 15 are ints. Slot 16 (the object local) and slot 17 (the first stack slot) are bits
  // 0 and 1 of the second short.
  EXPECT_EQ(entry->elements[4], 0b11);
  EXPECT_TRUE(vsStackMap_isReference(m(map.object), 0, 17));
  EXPECT_FALSE(vsStackMap_isReference(m(map.object), 0, 18));
  vsHandle_close(&map);
}

TEST_F(StackMapTest, NoFramesOrAMalformedFrameGiveNoMap) {
  EXPECT_EQ(compress({}), 0u);
  VmHandle parser;
  vsHandle_push(&parser, parserMap({{1, {7}, {}}}));
  // The frame claims 9 locals where its array holds one. Compression returns 0 and leaves no
  // exception pending.
  vsRef_as<ShortArray>(vsRef_as<ObjectArray>(parser.object)->elements[0])->elements[1] = 9;  // L past the end
  EXPECT_EQ(vsStackMap_compressMethod(&parser.object, &parser.object), 0u);
  EXPECT_EQ(vsPendingException(), 0u);
  vsHandle_close(&parser);
}

TEST_F(StackMapTest, ShiftingAShortEntryPastItsRangeMakesItLong) {
  VmHandle map;
  vsHandle_push(&map, compress({{500, {1}, {}}, {510, {7, 1, 7}, {7}}}));
  ASSERT_TRUE(vsStackMap_isShort(m(map.object), 1));
  // Entries at or after bci 505 move by 7. 510 becomes 517, past 511, so it turns long but keeps
  // its counts and mask. 500 stays short and in place.
  ASSERT_TRUE(vsStackMap_shiftBci(&map.object, 505, 7));
  EXPECT_TRUE(vsStackMap_isShort(m(map.object), 0));
  EXPECT_EQ(vsStackMap_bci(m(map.object), 0), 500u);
  EXPECT_FALSE(vsStackMap_isShort(m(map.object), 1));
  EXPECT_EQ(vsStackMap_bci(m(map.object), 1), 517u);
  EXPECT_EQ(vsStackMap_localCount(m(map.object), 1), 3u);
  EXPECT_EQ(vsStackMap_stackCount(m(map.object), 1), 1u);
  // Locals {7, 1, 7} and stack {7} make slots 0, 2 and 3 references.
  for (uint32_t k = 0; k < 4; ++k) EXPECT_EQ(vsStackMap_isReference(m(map.object), 1, k), k != 1) << "slot " << k;
  vsHandle_close(&map);
}

TEST_F(StackMapTest, FindEntryTakesTheEntryAtOrBefore) {
  VmHandle map;
  vsHandle_push(&map, compress({{4, {}, {}}, {9, {}, {}}, {20, {}, {}}}));
  const struct {
    uint32_t bci;
    int32_t entry;
  } cases[] = {{0, -1}, {3, -1}, {4, 0}, {8, 0}, {9, 1}, {19, 1}, {20, 2}, {900, 2}};
  // findEntry returns the last entry whose bci is at or below the query, or -1 when there is none,
  // as for bci 3 or an empty map.
  for (const auto& c : cases) EXPECT_EQ(vsStackMap_findEntry(m(map.object), c.bci), c.entry) << "bci " << c.bci;
  VmHandle empty;
  vsHandle_push(&empty, vsJavaHeap_newCountedRecord(0));
  EXPECT_EQ(vsStackMap_findEntry(m(empty.object), 5), -1);
  vsHandle_close(&map);
}

TEST_F(StackMapTest, AFusionRemovesItsEntriesAndShiftsTheRest) {
  VmHandle map;
  // Entry 18 is long, so that moving it goes through the barrier.
  vsHandle_push(&map, compress({{9, {}, {}}, {10, {7}, {}}, {11, {}, {}}, {17, {}, {}}, {18, ints(16), {7}}}));
  // Removes entries with bci from 11 up to but not including 18, so 11 and 17 go and 18 stays.
  vsStackMap_removeRange(&map.object, 11, 18);
  EXPECT_EQ(bcis(map.object), (std::vector<uint32_t>{9, 10, 18}));
  // The heap must still walk to its top after the record shrinks.
  EXPECT_TRUE(vsJavaHeap_walksToTop());
  // 18 - 7 = 11 closes the gap the removal left.
  ASSERT_TRUE(vsStackMap_shiftBci(&map.object, 18, -7));
  EXPECT_EQ(bcis(map.object), (std::vector<uint32_t>{9, 10, 11}));
  // Slot 16, the stack object of the moved long entry, still reads as a reference.
  EXPECT_TRUE(vsStackMap_isReference(m(map.object), 2, 16));
  EXPECT_TRUE(vsStackMap_isReference(m(map.object), 1, 0));

  vsStackMap_removeEntry(&map.object, 0);
  EXPECT_EQ(bcis(map.object), (std::vector<uint32_t>{10, 11}));
  // Index 5 is past the 2 entries, so nothing changes.
  vsStackMap_removeEntry(&map.object, 5);
  EXPECT_EQ(bcis(map.object), (std::vector<uint32_t>{10, 11}));
  EXPECT_TRUE(vsJavaHeap_walksToTop());
  // A range covering every bci empties the map.
  vsStackMap_removeRange(&map.object, 0, 100);
  EXPECT_EQ(m(map.object)->count, 0u);
  EXPECT_TRUE(vsJavaHeap_walksToTop());
  vsHandle_close(&map);
}

TEST_F(StackMapTest, TheTagArrayOnlyGrows) {
  ASSERT_TRUE(vsStackMap_ensureTagArray(12));
  const VmRef first = vsVmGlobals.stackMapTags;
  EXPECT_EQ(vsRef_as<ByteArray>(first)->length, 12);
  // A smaller request keeps the same array, and a larger one replaces it with an array of the
  // requested length.
  ASSERT_TRUE(vsStackMap_ensureTagArray(5));
  EXPECT_EQ(vsVmGlobals.stackMapTags, first);
  ASSERT_TRUE(vsStackMap_ensureTagArray(40));
  EXPECT_EQ(vsRef_as<ByteArray>(vsVmGlobals.stackMapTags)->length, 40);
}

}  // namespace

}  // namespace stack_maps_test
