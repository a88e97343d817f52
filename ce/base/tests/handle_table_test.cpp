// Typed handles: stale, foreign and forged handles find nothing; a found
// object outlives its removal.
#include "ce/base/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>

namespace {

TEST(HandleTable, StaleForeignAndForgedHandlesFindNothing) {
  VsHandleTable table(3);
  VsHandleTable other(4);
  auto object = std::make_shared<int>(7);
  uint32_t h = table.add(object);
  ASSERT_NE(h, 0u);
  EXPECT_EQ(h >> 28, 3u);
  EXPECT_EQ(table.find(h), object);
  EXPECT_EQ(other.find(h), nullptr) << "another table's type";

  EXPECT_EQ(table.remove(h), object);
  EXPECT_EQ(table.remove(h), nullptr) << "twice";
  uint32_t reused = table.add(std::make_shared<int>(8));
  EXPECT_NE(reused, h) << "the slot's next generation";
  EXPECT_EQ(table.find(h), nullptr) << "stale";

  const uint32_t kForged[] = {0, 0xFFFFFFFFu, 0x30000000u, (3u << 28) | 0xFFFF, reused + 1};
  for (uint32_t forged : kForged) EXPECT_EQ(table.find(forged), nullptr) << std::hex << forged;
}

TEST(HandleTable, AFoundObjectOutlivesItsRemoval) {
  VsHandleTable table(1);
  std::weak_ptr<int> watch;
  uint32_t h;
  {
    auto object = std::make_shared<int>(1);
    watch = object;
    h = table.add(object);
  }
  std::shared_ptr<void> held = table.find(h);
  table.remove(h);
  EXPECT_FALSE(watch.expired());
  held.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(HandleTable, HandlesAreDistinctWhileLive) {
  VsHandleTable table(2);
  std::set<uint32_t> seen;
  for (int i = 0; i < 1000; ++i) seen.insert(table.add(std::make_shared<int>(i)));
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.count(0), 0u);
}

}  // namespace
