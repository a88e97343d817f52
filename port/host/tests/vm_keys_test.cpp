// Window keys to VM key events, and the soft-key porting functions' posts
// (recorded by the test port) as the soft-key bar manager takes them.
#include "port/host/vm_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "port/device.h"
#include "port/host/vm_messages.h"
#include "port/vm_window.h"
#include "tools/testport/test_port.h"

namespace {

constexpr uint32_t kPrevious = 1u << 30;

std::string events(const VmKeyOutcome& o) {
  std::string out = "r" + std::to_string(o.result);
  for (int32_t i = 0; i < o.count; ++i)
    out += " (" + std::to_string(o.events[i].kind) + "," + std::to_string(o.events[i].code) + ")";
  return out;
}

TEST(VmKeys, KeyMessagesToEvents) {
  const struct {
    const char* label;
    bool up;
    uint32_t vk, lParam;
    int32_t state;
    bool fullScreen;
    const char* want;
  } cases[] = {
      {"5 down", false, '5', 1, 1, false, "r0 (0,5)"},
      {"5 up", true, '5', 1, 1, false, "r0 (3,5) (1,5)"},
      {"5 repeat", false, '5', 1 | kPrevious, 1, false, "r0 (2,5)"},
      {"5 repeat count 2", false, '5', 2 | kPrevious, 1, false, "r0"},
      {"5 paused", false, '5', 1, 2, false, "r0"},
      {"5 starting", true, '5', 1, 3, false, "r0"},
      {"star", false, 0x77, 1, 1, false, "r0 (0,10)"},
      {"pound", false, 0x78, 1, 1, false, "r0 (0,11)"},
      {"left", false, 0x25, 1, 1, false, "r0 (0,16)"},
      {"down", false, 0x28, 1, 1, false, "r0 (0,19)"},
      {"action", false, 0x0D, 1, 1, false, "r0 (0,20)"},
      {"talk up", true, 0x72, 1, 1, false, "r0 (3,25) (1,25)"},
      {"back down", false, 0x1B, 1, 1, false, "r0"},
      {"back up", true, 0x1B, 1, 1, false, "r0 (0,23) (3,23) (1,23)"},
      {"soft1 up", true, 0x70, 1, 1, false, "r0"},
      {"soft1 up full", true, 0x70, 1, 1, true, "r0 (0,21) (3,21) (1,21)"},
      {"soft2 up full", true, 0x71, 1, 1, true, "r0 (0,22) (3,22) (1,22)"},
      {"soft1 down full", false, 0x70, 1, 1, true, "r0"},
      {"process key", false, 0x15, 1, 1, false, "r1"},
      {"0x16", true, 0x16, 1, 1, false, "r1"},
      {"letter a", false, 'A', 1, 1, false, "r0"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(events(VmKeyMessage(c.up, c.vk, c.lParam, c.state, c.fullScreen)), c.want) << c.label;
}

TEST(VmKeys, HotKeysNeverReachTheVm) {
  const struct {
    uint32_t code, key;
    int32_t state;
    int32_t result;
  } cases[] = {{0x1B, 0x1B, 1, 1}, {0x75, 0x75, 1, 1}, {0x76, 0x76, 1, 1}, {0x79, 0x79, 1, 1},
               {0x70, 0x70, 1, 0}, {0x41, 0x41, 1, 0}, {0x1B, 0x1B, 2, 0}};
  for (const auto& c : cases) {
    const VmKeyOutcome o = VmHotKeyMessage(c.code, c.key << 16, c.state);
    EXPECT_EQ(o.result, c.result) << std::hex << c.code << " state " << c.state;
    EXPECT_EQ(o.count, 0);
  }
  EXPECT_EQ(events(VmSoftKey(kVmKeySoftLeft, 1)), "r0 (0,21) (3,21) (1,21)");
  EXPECT_EQ(events(VmSoftKey(kVmKeySoftRight, 5)), "r0");
}

// The VM's key queue as the backlog sees it: it takes events while it has
// room; the events it took, as "kind,code" words.
struct FakeKeyQueue {
  size_t room = 0;
  std::vector<std::string> taken;
};
FakeKeyQueue gQueue;

int32_t fakePost(int32_t kind, int32_t code) {
  if (gQueue.room == 0) return 0;
  --gQueue.room;
  gQueue.taken.push_back(std::to_string(kind) + "," + std::to_string(code));
  return 1;
}

VmKeyOutcome tap(int32_t code) { return VmSoftKey(code, kVmStateRunning); }

VmKeyOutcome one(int32_t kind, int32_t code) {
  VmKeyOutcome o;
  o.count = 1;
  o.events[0] = {kind, code};
  return o;
}

std::vector<std::string> taps(std::initializer_list<int32_t> codes) {
  std::vector<std::string> out;
  for (int32_t c : codes)
    for (int32_t kind : {0, 3, 1}) out.push_back(std::to_string(kind) + "," + std::to_string(c));
  return out;
}

// Ten digits typed into a queue with room for four events, the queue
// freeing a little at a time: every event reaches it, in the order typed;
// a backlog that empties posts straight through again.
TEST(VmKeys, BacklogPostsRefusedKeysInOrder) {
  gQueue = {4, {}};
  VmKeyBacklog backlog;
  for (int32_t d : {1, 2, 3, 4, 5, 6, 7, 8, 9, 0}) backlog.Add(tap(d), fakePost);
  EXPECT_EQ(gQueue.taken.size(), 4u);
  EXPECT_FALSE(backlog.Empty());
  backlog.Add(one(2, 7), fakePost);  // behind those waiting, even with room
  for (int i = 0; i < 40 && !backlog.Empty(); ++i) {
    gQueue.room = 2;
    backlog.Retry(fakePost);
  }
  EXPECT_TRUE(backlog.Empty());
  std::vector<std::string> want = taps({1, 2, 3, 4, 5, 6, 7, 8, 9, 0});
  want.push_back("2,7");
  EXPECT_EQ(gQueue.taken, want);
  gQueue.room = 1;
  backlog.Add(tap(5), fakePost);
  EXPECT_EQ(gQueue.taken.back(), "0,5");
  backlog.Clear();
  EXPECT_TRUE(backlog.Empty());
}

// A queue that takes nothing: past the bound the oldest repeats give way;
// with none left, a press is dropped with its release, and every kept
// press keeps its release.
TEST(VmKeys, BacklogBoundDropsRepeatsFirstNeverAKeptPressOrRelease) {
  gQueue = {0, {}};
  VmKeyBacklog held;
  held.Add(one(0, 5), fakePost);
  for (int i = 0; i < 100; ++i) held.Add(one(2, 5), fakePost);
  held.Add(one(3, 5), fakePost);
  held.Add(one(1, 5), fakePost);
  gQueue.room = 1000;
  held.Retry(fakePost);
  ASSERT_EQ(gQueue.taken.size(), kVmKeyBacklog) << "the oldest repeats gave way to the release";
  EXPECT_EQ(gQueue.taken.front(), "0,5");
  EXPECT_EQ(gQueue.taken[1], "2,5");
  EXPECT_EQ(gQueue.taken[gQueue.taken.size() - 2], "3,5");
  EXPECT_EQ(gQueue.taken.back(), "1,5");

  gQueue = {0, {}};
  VmKeyBacklog typed;
  const int32_t kept = kVmKeyBacklog / 3;  // 21 taps fill 63 events
  for (int32_t i = 0; i < kept; ++i) typed.Add(tap(i % 10), fakePost);
  typed.Add(one(0, 16), fakePost);  // the 64th event: kept
  typed.Add(one(0, 17), fakePost);  // full: dropped, and its release with it
  typed.Add(one(2, 17), fakePost);
  typed.Add(one(3, 17), fakePost);
  typed.Add(one(1, 17), fakePost);
  typed.Add(one(3, 16), fakePost);  // the kept press's release: kept past the bound
  typed.Add(one(1, 16), fakePost);
  typed.Add(tap(17), fakePost);  // a later press of the dropped key: dropped too while full
  gQueue.room = 1000;
  typed.Retry(fakePost);
  std::vector<std::string> want;
  for (int32_t i = 0; i < kept; ++i)
    for (const std::string& e : taps({i % 10})) want.push_back(e);
  for (const char* e : {"0,16", "3,16", "1,16"}) want.push_back(e);
  EXPECT_EQ(gQueue.taken, want);
  EXPECT_TRUE(typed.Empty());
}

// Each porting function posts its operation; a label post that is not
// delivered (the test port answers 0) frees its record (the sanitizer tree
// sees a leak otherwise).
TEST(VmKeys, SoftkeyFunctionsPostTheirOperations) {
  vsTestPort_takeWindowPosts();
  EXPECT_EQ(JkSoftkeySetLabel(reinterpret_cast<const uint16_t*>(u"Back"), 4, 1), 0);
  EXPECT_EQ(JkSoftkeySetLabel(nullptr, -3, 2), 0);
  const std::vector<TestPortPost> labels = vsTestPort_takeWindowPosts();
  ASSERT_EQ(labels.size(), 2u);
  EXPECT_EQ(labels[0].wParam, kSoftkeySetLabel);
  EXPECT_NE(labels[0].lParam, 0);
  EXPECT_EQ(JkSoftkeyPaint(), 0);
  JkSoftkeyResetLabels();
  EXPECT_EQ(JkSoftkeyPostOp2(7), 0);
  EXPECT_EQ(JkSoftkeyPostOp3(), 0);
  EXPECT_EQ(JkSoftkeyPostOp4(15), 0);
  const std::vector<TestPortPost> posts = vsTestPort_takeWindowPosts();
  const std::vector<std::pair<uint32_t, int32_t>> want = {
      {kSoftkeyPaint, 0}, {kSoftkeyResetLabels, 0}, {kSoftkeyOp2, 7}, {kSoftkeyOp3, 0}, {kSoftkeyOp4, 15}};
  ASSERT_EQ(posts.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(posts[i].message, VM_SOFTKEYS) << i;
    EXPECT_EQ(posts[i].wParam, want[i].first) << i;
    EXPECT_EQ(posts[i].lParam, want[i].second) << i;
  }
}

}  // namespace
