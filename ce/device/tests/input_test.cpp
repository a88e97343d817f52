// Device input: the key table and SPEC syntax, and `cedevice key` and
// `pointer` against a cepeer probe whose message log is compared whole with
// a golden log. Every step waits for a line the probe prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "ce/device/keymap.h"
#include "ce/proc/process.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/window.h"

namespace input_test {

namespace {

// Each good SPEC must parse, format back to exactly its own text and expand into the listed key
// messages; each bad SPEC must fail with exactly the listed fault text.
TEST(CeKeyMap, SpecsParseIntoKeyMessagesAndPrintBack) {
  struct Case {
    const char* spec;
    std::vector<KeyEvent> events;
  };
  // A release carries a count of 1 with both the repeat and up bits, so "7" expands into a down
  // with lParam 1 followed by an up with kUp.
  constexpr uint32_t kUp = 1 | kKeyRepeatBit | kKeyUpBit;
  // A repeated down sets the repeat bit but not the up bit; "5:hold=3" gives one plain down, two
  // kRepeat downs and one release, so N counts every key-down.
  constexpr uint32_t kRepeat = 1 | kKeyRepeatBit;
  // Letters map to upper-case keys ("q" gives 'Q'), "home" yields a lone key-down, and hold=1
  // expands the same as a SPEC with no mode.
  const Case cases[] = {
      {"7", {{'7', false, 1}, {'7', true, kUp}}},
      {"q", {{'Q', false, 1}, {'Q', true, kUp}}},
      {"star", {{VK_F8, false, 1}, {VK_F8, true, kUp}}},
      {"pound:down", {{VK_F9, false, 1}}},
      {"back:up", {{VK_ESCAPE, true, kUp}}},
      {"soft2", {{VK_F2, false, 1}, {VK_F2, true, kUp}}},
      {"talk:down", {{VK_F3, false, 1}}},
      {"vk:0x79", {{0x79, false, 1}, {0x79, true, kUp}}},
      {"vk:0xFE:up", {{0xFE, true, kUp}}},
      {"5:hold=3", {{'5', false, 1}, {'5', false, kRepeat}, {'5', false, kRepeat}, {'5', true, kUp}}},
      {"enter:hold=1", {{VK_RETURN, false, 1}, {VK_RETURN, true, kUp}}},
      {"home", {{kKeyHome, false, 1}}},
  };
  for (const Case& c : cases) {
    KeySpec spec;
    ASSERT_TRUE(vsCeKeys_parse(c.spec, &spec)) << c.spec;
    EXPECT_EQ(vsCeKeys_format(spec), c.spec);
    const std::vector<KeyEvent> events = vsCeKeys_events(spec);
    ASSERT_EQ(events.size(), c.events.size()) << c.spec;
    for (size_t i = 0; i < events.size(); ++i) {
      EXPECT_EQ(events[i].vk, c.events[i].vk) << c.spec << " event " << i;
      EXPECT_EQ(events[i].up, c.events[i].up) << c.spec << " event " << i;
      EXPECT_EQ(events[i].lParam, c.events[i].lParam) << c.spec << " event " << i;
    }
  }
  // EXPECT_STREQ compares these by content, so any change to the fault wording in the key parser
  // has to be made here too.
  const char* const kNoKey = "no such key";
  const char* const kHome = "home takes no :down, :up or :hold=N";
  const char* const kCount = "N of hold=N counts the key-downs: 1 to 100";
  const char* const kMode = "the mode is down, up or hold=N";
  const struct {
    const char* spec;
    const char* fault;
  } bad[] = {
      {"", kNoKey},           {"A", kNoKey},          {"10", kNoKey},         {"nosuch", kNoKey},
      {"vk:0x00", kNoKey},    {"vk:0xFF", kNoKey},    {"vk:0x7", kNoKey},     {"vk:0x7a", kNoKey},
      {"vk:0x79x", kNoKey},   {"home:down", kHome},   {"home:hold=2", kHome}, {"5:hold=0", kCount},
      {"5:hold=101", kCount}, {"5:hold=05", kCount},  {"5:hold=", kCount},    {"5:hold=1x", kCount},
      {"5:hold=9999", kCount}, {"5:", kMode},         {"5:sideways", kMode},  {"star:up:down", kMode},
  };
  for (const auto& b : bad) {
    KeySpec spec;
    // fault starts null, so a parse that fails without naming a fault makes EXPECT_STREQ fail
    // instead of matching.
    const char* fault = nullptr;
    EXPECT_FALSE(vsCeKeys_parse(b.spec, &spec, &fault)) << "[" << b.spec << "]";
    EXPECT_STREQ(fault, b.fault) << "[" << b.spec << "]";
  }
}

// A device with its server, the probe's log and the case's cedevice commands.
struct Device {
  // root is declared before log because log's initializer calls root.host; members are built in
  // declaration order, so moving log above root would use a root that is not yet constructed.
  CeDeviceRoot root;
  CeServer server;
  std::string log = root.host("probe.log");
  CeCommands commands;
  Device() { vsCeProc_start(); }
  // The commands child has to exit 0 with no output left unread, so each test must consume every
  // answer its commands print.
  ~Device() {
    const CeChildResult end = commands.finish();
    EXPECT_EQ(end.status, 0) << end.output;
    EXPECT_EQ(end.output, "") << "every answer was read";
  }

  // Reads the probe log afresh on each call and returns one entry per line, without the newline.
  std::vector<std::string> lines() {
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);)
      out.push_back(line);
    return out;
  }
};

TEST(CeInput, EveryKeyNameReachesTheForegroundProbe) {
  Device d;
  CePeer a({"Probe", "A", "log", d.log});
  ASSERT_NE(a.hwnd, nullptr);
  std::vector<std::string> args{"key", d.root.path()};
  for (const char* name : {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "star", "pound", "up", "down", "left",
                           "right", "enter", "back", "soft1", "soft2", "talk", "vk:0x79"})
    args.push_back(name);
  for (char c = 'a'; c <= 'z'; ++c)
    args.push_back(std::string(1, c));
  args.push_back("5:hold=3");
  // The first two arguments are "key" and the root: 22 names, 26 letters and the hold SPEC make 49
  // keys, and "5:hold=3" still ends in a single keyup.
  const size_t keys = args.size() - 2;
  ASSERT_EQ(d.commands.run(args).status, 0);
  // Waiting for one "keyup " line per key means the log is complete before it is compared.
  for (size_t i = 0; i < keys; ++i)
    ASSERT_EQ(a.line().rfind("keyup ", 0), 0u) << "key " << i;

  std::ifstream in(std::string(VS_GOLDEN_DIR) + "/input_every_key.log");
  ASSERT_TRUE(in);
  std::vector<std::string> expected;
  for (std::string line; std::getline(in, line);)
    expected.push_back(line);
  const std::vector<std::string> actual = d.lines();
  // The loop runs to the longer of the two lists and pads the shorter with "(end)", so a missing
  // or extra line fails at its position and prints the whole log.
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "(end)";
    const std::string got = i < actual.size() ? actual[i] : "(end)";
    if (want != got) {
      std::ostringstream whole;
      for (const std::string& l : actual)
        whole << l << "\n";
      FAIL() << "input_every_key.log line " << i + 1 << ": expected [" << want << "], got [" << got
             << "]\nwhole log:\n"
             << whole.str();
    }
  }
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
}

TEST(CeInput, TwoHundredKeysInOrderNoForegroundAndBadArguments) {
  Device d;
  CePeer a({"Probe", "A"});
  ASSERT_NE(a.hwnd, nullptr);
  std::vector<std::string> args{"key", d.root.path()};
  // The digits cycle 0 to 9, so the probe must report the 200 releases in the order they were
  // sent.
  for (int i = 0; i < 200; ++i)
    args.push_back(std::to_string(i % 10));
  ASSERT_EQ(d.commands.run(args).status, 0);
  for (int i = 0; i < 200; ++i) {
    char want[16];
    // The expected line is the digit's character code in hex: for i = 13 the digit is '3', so '0'
    // + 3 = 0x33 gives "keyup 0x33".
    std::snprintf(want, sizeof want, "keyup 0x%02X", '0' + i % 10);
    ASSERT_EQ(a.line(), want) << "key " << i;
  }

  const std::string root = d.root.path();
  struct Case {
    std::vector<std::string> args;
    int status;
  };
  // Each bad use exits 2, whether the problem is an unknown name, a hold count out of range, no
  // SPEC at all, a pointer value of 240, 320 or -1, an extra word, or a missing coordinate.
  const Case cases[] = {
      {{"key", root, "nosuch"}, 2},          {{"key", root, "1", "5:hold=101"}, 2},
      {{"key", root}, 2},                    {{"pointer", root, "240", "0"}, 2},
      {{"pointer", root, "0", "320"}, 2},    {{"pointer", root, "-1", "5"}, 2},
      {{"pointer", root, "5", "5", "drag"}, 2}, {{"pointer", root, "5"}, 2},
  };
  for (const Case& c : cases) {
    std::string joined;
    for (const std::string& w : c.args)
      joined += " " + w;
    EXPECT_EQ(d.commands.run(c.args).status, c.status) << joined;
  }
  // A bad SPEC is named on one line, without the whole usage.
  EXPECT_EQ(d.commands.run({"key", root, "1", "5:hold=101"}).output,
            "cedevice key: \"5:hold=101\": N of hold=N counts the key-downs: 1 to 100\n");
  // The bad SPEC after a good one sent nothing: the next key line is 7's.
  ASSERT_EQ(d.commands.run({"key", root, "7"}).status, 0);
  // The probe's next line belongs to 7, which shows that the "1" placed before the bad SPEC was
  // never sent.
  EXPECT_EQ(a.line(), "keyup 0x37");

  PostMessageW(a.hwnd, WM_USER + 20, 0, SW_HIDE);
  // The key run waits until the probe prints "show 1", so it only starts after the probe has
  // handled the message.
  EXPECT_EQ(a.line(), "show 1");
  const CeChildResult none = d.commands.run({"key", root, "1"});
  // Without a foreground window the key command exits 1 and prints a one-line message.
  EXPECT_EQ(none.status, 1);
  EXPECT_EQ(none.output, "no foreground window\n");
  // A release or repeat of a key already down goes nowhere without a window.
  for (const char* spec : {"1:up", "1:hold=3"}) {
    const CeChildResult held = d.commands.run({"key", root, spec});
    // spec[2] tells "1:up" from "1:hold=3": the release exits 0, while the hold exits 1.
    EXPECT_EQ(held.status, spec[2] == 'u' ? 0 : 1) << spec;
  }
  // Closing the probe ends its process, and it must exit 0.
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
}

}  // namespace

}  // namespace input_test
