// Handle vectors: growth, order, refusals.
#include "toolkit/vector.h"

#include "toolkit/tests/toolkit_fixture.h"

namespace vector_test {

// Reads the items back by index through count and get, so the comparisons below see the stored
// order exactly.
std::vector<int32_t> itemsOf(int32_t v) {
  std::vector<int32_t> out;
  for (int32_t i = 0; i < joeVector_count(v); ++i) out.push_back(joeVector_get(v, i));
  return out;
}

TEST_F(ToolkitFixture, VectorGrowsByDoubling) {
  const int32_t v = joeVector_create();
  ASSERT_NE(v, kJoeNoHandle);
  std::vector<int32_t> want;
  for (int32_t i = 0; i < 33; ++i) {
    ASSERT_EQ(joeVector_append(v, 100 + i), 0);
    want.push_back(100 + i);
    // Capacity starts at 8 and doubles only when an append finds the vector full: the 9th item (i
    // = 8) makes it 16, the 17th makes it 32 and the 33rd makes it 64.
    EXPECT_EQ(joeVector_capacity(v), i < 8 ? 8 : i < 16 ? 16 : i < 32 ? 32 : 64) << "after " << i + 1;
  }
  EXPECT_EQ(itemsOf(v), want);

  joeVector_insert(v, 7, 0);
  // After 7 goes in at index 0, index 2 falls just after 100; removing index 1 then drops 100, so
  // the front reads 7, 8, 101, and index count appends 9 at the end.
  joeVector_insert(v, 8, 2);
  joeVector_insert(v, 9, joeVector_count(v));
  joeVector_remove(v, 1);
  want.erase(want.begin());
  want.insert(want.begin(), {7, 8});
  want.push_back(9);
  EXPECT_EQ(itemsOf(v), want);

  joeVector_clear(v);
  EXPECT_EQ(joeVector_count(v), 0);
  // Clearing empties the vector but keeps its storage.
  EXPECT_EQ(joeVector_capacity(v), 64);
  EXPECT_TOOLKIT_ERROR(joeVector_get(v, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeVector_remove(v, 0), 3);
  // Insert at index count is allowed; on an empty vector index 1 lies past it and -1 lies before
  // it.
  EXPECT_TOOLKIT_ERROR(joeVector_insert(v, 1, 1), 3);
  EXPECT_TOOLKIT_ERROR(joeVector_insert(v, 1, -1), 3);
  joeVector_destroy(v);
}

// The VM's table, with handle allocations refused.
JoeServiceTable gNoHandles;
// Every handle allocation through the table built below answers kJoeNoHandle.
int32_t refuseHandle(int32_t) { return kJoeNoHandle; }

TEST_F(ToolkitFixture, VectorGrowthRefusedLeavesItUnchanged) {
  const int32_t v = joeVector_create();
  for (int32_t i = 0; i < 8; ++i) ASSERT_EQ(joeVector_append(v, i), 0);
  const std::vector<int32_t> before = itemsOf(v);

  gNoHandles = joeServiceTable_vm;
  gNoHandles.handleAlloc = refuseHandle;
  joeService_set(&gNoHandles);
  // Eight items fill the capacity of 8, so this insert must grow, and the refused allocation makes
  // it answer -1.
  EXPECT_EQ(joeVector_insert(v, 99, 3), -1);
  EXPECT_EQ(joeVector_create(), kJoeNoHandle);
  // The VM table goes back before the checks, so destroy and TearDown use the working allocator.
  joeService_set(&joeServiceTable_vm);

  EXPECT_EQ(joeVector_count(v), 8);
  EXPECT_EQ(joeVector_capacity(v), 8);
  EXPECT_EQ(itemsOf(v), before);
  joeVector_destroy(v);
}

}  // namespace vector_test
