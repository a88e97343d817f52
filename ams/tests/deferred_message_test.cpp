// The deferred messages: released in order by their trigger, the others
// kept, and one added during a replay kept for the next one.
#include "ams/deferred_message.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// The handles are only compared, never used as windows, so any distinct numbers serve as targets.
HWND window(uintptr_t n) { return reinterpret_cast<HWND>(n); }

// One call of the poster, kept so that a replay's calls can be compared as whole records.
struct Posted {
  HWND target;
  UINT message;
  WPARAM wParam;
  LPARAM lParam;
  bool operator==(const Posted& o) const {
    return target == o.target && message == o.message && wParam == o.wParam && lParam == o.lParam;
  }
};

TEST(DeferredMessages, AHandledTriggerPostsItsRecordsInOrderAndKeepsTheRest) {
  DeferredMessageList list;
  // Each Add returns one more than the last, from 1 for the first record to 4 for the fourth.
  EXPECT_EQ(list.Add({0x496, window(1), 0x466, 3, 0}), 1u);
  EXPECT_EQ(list.Add({0x49a, window(1), 0x500, 1, 2}), 2u);
  EXPECT_EQ(list.Add({0x496, window(2), 0x467, 4, -1}), 3u);
  EXPECT_EQ(list.Add({0x496, window(1), 0x466, 5, 7}), 4u);
  std::vector<Posted> posted;
  const auto record = [&](HWND t, UINT m, WPARAM w, LPARAM l) { posted.push_back({t, m, w, l}); };

  // No record waits for 0x123, so nothing is posted and all four stay.
  list.Replay(0x123, record);
  EXPECT_TRUE(posted.empty());
  EXPECT_EQ(list.size(), 4u);

  // Three records wait for 0x496 and are posted in the order they were added; the 0x49a record is
  // skipped and stays.
  list.Replay(0x496, record);
  const std::vector<Posted> expected = {
      {window(1), 0x466, 3, 0}, {window(2), 0x467, 4, -1}, {window(1), 0x466, 5, 7}};
  EXPECT_TRUE(posted == expected);
  ASSERT_EQ(list.size(), 1u);

  posted.clear();
  list.Replay(0x496, record);
  EXPECT_TRUE(posted.empty()) << "each record is posted once";
  list.Replay(0x49a, record);
  EXPECT_TRUE((posted == std::vector<Posted>{{window(1), 0x500, 1, 2}}));
  EXPECT_EQ(list.size(), 0u);
}

TEST(DeferredMessages, ARecordAddedDuringTheReplayWaitsForTheNextMatch) {
  DeferredMessageList list;
  list.Add({0x496, window(1), 0x466, 1, 0});
  list.Add({0x496, window(1), 0x466, 2, 0});
  std::vector<WPARAM> posted;
  const auto addingPoster = [&](HWND, UINT, WPARAM w, LPARAM) {
    posted.push_back(w);
    // Adds a record for the same trigger while the replay runs.
    list.Add({0x496, window(1), 0x466, w + 10, 0});
  };
  // Only the two records present at the start are posted (wParam 1 and 2); the two added (11 and
  // 12) stay for the next replay.
  list.Replay(0x496, addingPoster);
  EXPECT_EQ(posted, (std::vector<WPARAM>{1, 2}));
  EXPECT_EQ(list.size(), 2u);
  posted.clear();
  list.Replay(0x496, [&](HWND, UINT, WPARAM w, LPARAM) { posted.push_back(w); });
  EXPECT_EQ(posted, (std::vector<WPARAM>{11, 12}));
  EXPECT_EQ(list.size(), 0u);
}

}  // namespace
