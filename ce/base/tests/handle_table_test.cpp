// Typed handles: stale, foreign-kind and forged handles are refused (by the
// free functions with ERROR_INVALID_HANDLE); a reused slot does not revive an
// old handle; a found object outlives its removal; the tables are safe from
// several threads.
#include "ce/base/handle_table.h"

#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "ce/base/lasterror.h"

namespace {

// Their addresses serve as four distinct objects. The table gets raw pointers and hands the same
// pointers back.
int gObjects[4];

TEST(CeHandleTable, StaleWrongKindAndForgedHandlesFail) {
  const uint32_t dc = vsCeHandle_create(CeHandleKind::DeviceContext, &gObjects[0]);
  const uint32_t brush = vsCeHandle_create(CeHandleKind::Brush, &gObjects[1]);
  ASSERT_NE(dc, 0u);
  ASSERT_NE(brush, 0u);
  EXPECT_EQ(vsCeHandle_get(dc, CeHandleKind::DeviceContext), &gObjects[0]);
  EXPECT_EQ(vsCeHandle_get(brush, CeHandleKind::Brush), &gObjects[1]);

  struct Case {
    const char* what;
    uint32_t handle;
    CeHandleKind kind;
  };
  // These cases read a handle as a slot in its low 16 bits with a generation above it. "a slot
  // never used" keeps the upper half and names slot 0xFFFE, "another generation" flips the lowest
  // generation bit, and "slot 0" clears the slot.
  const Case refused[] = {
      {"a brush taken as a DC", brush, CeHandleKind::DeviceContext},
      {"a DC taken as a brush", dc, CeHandleKind::Brush},
      {"zero", 0, CeHandleKind::Brush},
      {"a slot never used", (brush & 0xFFFF0000u) | 0xFFFE, CeHandleKind::Brush},
      {"another generation", brush ^ 0x00010000u, CeHandleKind::Brush},
      {"slot 0", brush & 0xFFFF0000u, CeHandleKind::Brush},
  };
  // Each refused handle is tried with both get and close. The error is cleared before each call so
  // that each call must set ERROR_INVALID_HANDLE itself.
  for (const Case& c : refused) {
    SetLastError(0);
    EXPECT_EQ(vsCeHandle_get(c.handle, c.kind), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
    SetLastError(0);
    EXPECT_EQ(vsCeHandle_close(c.handle, c.kind), nullptr) << c.what;
    EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE) << c.what;
  }
  // A refused close must not have closed the real brush it was derived from.
  EXPECT_EQ(vsCeHandle_get(brush, CeHandleKind::Brush), &gObjects[1]) << "refusals closed nothing";

  EXPECT_EQ(vsCeHandle_close(brush, CeHandleKind::Brush), &gObjects[1]);
  SetLastError(0);
  EXPECT_EQ(vsCeHandle_get(brush, CeHandleKind::Brush), nullptr) << "closed";
  EXPECT_EQ(GetLastError(), ERROR_INVALID_HANDLE);
  EXPECT_EQ(vsCeHandle_close(brush, CeHandleKind::Brush), nullptr) << "closed twice";

  // The freed slot comes back with a new generation: the old handle stays dead.
  const uint32_t again = vsCeHandle_create(CeHandleKind::Brush, &gObjects[2]);
  // After this one close, the next brush create reuses the slot just freed. The generation part
  // must differ, which the next check confirms.
  EXPECT_EQ(again & 0xFFFF, brush & 0xFFFF) << "the freed slot is reused";
  EXPECT_NE(again, brush);
  EXPECT_EQ(vsCeHandle_get(brush, CeHandleKind::Brush), nullptr);
  EXPECT_EQ(vsCeHandle_get(again, CeHandleKind::Brush), &gObjects[2]);

  SetLastError(0);
  // A null object is refused with handle 0, which no live handle equals.
  EXPECT_EQ(vsCeHandle_create(CeHandleKind::Brush, nullptr), 0u) << "no null objects";
  vsCeHandle_close(again, CeHandleKind::Brush);
  vsCeHandle_close(dc, CeHandleKind::DeviceContext);
}

// Four threads create, check and close handles on the shared table at the same time.
TEST(CeHandleTable, ThreadsNeverShareALiveHandle) {
  constexpr int kThreads = 4;
  constexpr int kRounds = 2000;
  std::vector<std::set<uint32_t>> seen(kThreads);
  std::vector<int> bad(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    // Each thread writes only its own seen[t] and bad[t], so these need no lock. They are read
    // only after every join.
    threads.emplace_back([t, &seen, &bad] {
      for (int i = 0; i < kRounds; ++i) {
        const uint32_t h = vsCeHandle_create(CeHandleKind::DeviceContext, &gObjects[t]);
        if (vsCeHandle_get(h, CeHandleKind::DeviceContext) != &gObjects[t]) ++bad[t];
        // Even rounds close at once, freeing slots for other threads to reuse while they run. Odd
        // rounds keep 1000 handles per thread live until the end.
        if (i % 2 == 0) {
          if (vsCeHandle_close(h, CeHandleKind::DeviceContext) != &gObjects[t]) ++bad[t];
        } else {
          seen[t].insert(h);
        }
      }
    });
  }
  for (std::thread& th : threads) th.join();
  std::set<uint32_t> all;
  for (int t = 0; t < kThreads; ++t) {
    EXPECT_EQ(bad[t], 0) << "thread " << t << " saw another thread's object";
    for (uint32_t h : seen[t]) {
      // A failed insert means two threads held the same live handle.
      EXPECT_TRUE(all.insert(h).second) << "handle 0x" << std::hex << h << " given twice";
      // Each kept handle must still close to its own thread's object, which also leaves the table
      // empty afterwards.
      EXPECT_EQ(vsCeHandle_close(h, CeHandleKind::DeviceContext), &gObjects[t]);
    }
  }
}

// VsHandleTable is a table of shared_ptr objects. The kind it is built with is part of every
// handle it gives out.
TEST(HandleTable, StaleForeignAndForgedHandlesFindNothing) {
  VsHandleTable table(CeHandleKind::Internet);
  VsHandleTable other(CeHandleKind::Brush);
  auto object = std::make_shared<int>(7);
  uint32_t h = table.add(object);
  ASSERT_NE(h, 0u);
  // An Internet table puts 3 in a handle's top four bits.
  EXPECT_EQ(h >> 28, 3u);
  EXPECT_EQ(table.find(h), object);
  // The other table is of another kind, so it finds nothing even for a well-formed handle.
  EXPECT_EQ(other.find(h), nullptr) << "another table's type";

  EXPECT_EQ(table.remove(h), object);
  EXPECT_EQ(table.remove(h), nullptr) << "twice";
  // The new object reuses the freed slot, but with a new generation.
  uint32_t reused = table.add(std::make_shared<int>(8));
  EXPECT_NE(reused, h) << "the slot's next generation";
  EXPECT_EQ(table.find(h), nullptr) << "stale";

  // The forged values are zero, all bits set, slot 0 of this kind, slot 0xFFFF of this kind, and a
  // neighbour of the live handle.
  const uint32_t kForged[] = {0, 0xFFFFFFFFu, 0x30000000u, (3u << 28) | 0xFFFF, reused + 1};
  for (uint32_t forged : kForged) EXPECT_EQ(table.find(forged), nullptr) << std::hex << forged;
}

TEST(HandleTable, AFoundObjectOutlivesItsRemoval) {
  VsHandleTable table(CeHandleKind::DeviceContext);
  std::weak_ptr<int> watch;
  uint32_t h;
  {
    auto object = std::make_shared<int>(1);
    watch = object;
    h = table.add(object);
  }
  // find hands back shared ownership. remove then drops only the table's reference, and held keeps
  // the object alive until it is reset.
  std::shared_ptr<void> held = table.find(h);
  table.remove(h);
  EXPECT_FALSE(watch.expired());
  held.reset();
  EXPECT_TRUE(watch.expired());
}

TEST(HandleTable, HandlesAreDistinctWhileLive) {
  VsHandleTable table(CeHandleKind::Brush);
  std::set<uint32_t> seen;
  // All 1000 adds stay live, so every handle must be distinct and none may be 0.
  for (int i = 0; i < 1000; ++i) seen.insert(table.add(std::make_shared<int>(i)));
  EXPECT_EQ(seen.size(), 1000u);
  EXPECT_EQ(seen.count(0), 0u);
}

}  // namespace
