// Options on a booted heap with the memory service: the port's pairs, the
// built-in defaults, the key and answer bounds, the shared buffer, the
// numeric registry and the serial counter.
#include "vm/services/text/option.h"

#include <gtest/gtest.h>

#include <csetjmp>
#include <string>

#include "ce/substrate/low_memory.h"
#include "tests/core/heap_fixture.h"
#include "tools/testport/test_port.h"
#include "vm/core/startup/exit_point.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/memory/memory_service.h"

namespace option_test {

namespace {

// Options are looked up on a booted heap with the memory service, and the pairs are set through
// the test port; traces count the calls to JkOptionGetString to show when the port was asked.
// SetUp initializes memory before vsOption_initialize, and the port's options are cleared after
// setup and at teardown so that no pair carries over between tests. The numeric registry and
// serial counter are checked at the end.
constexpr uint32_t kFirstChunkBytes = 16 * 1024;

// Counts matches, overlapping ones too, since each search resumes one byte after the last hit:
// "aaa" holds "aa" twice.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

class Option : public HeapTest {
 protected:
  void SetUp() override {
    HeapTest::SetUp();
    first_ = vsLow_alloc(kFirstChunkBytes);
    ASSERT_EQ(vsMemory_initialize(first_, kFirstChunkBytes), 0);
    vsOption_initialize();
    // Cleared after vsOption_initialize, so each test starts with no port pairs.
    vsTestPort_clearOptions();
  }
  void TearDown() override {
    vsTestPort_clearOptions();
    HeapTest::TearDown();
    vsLow_free(first_);
  }

  void* first_ = nullptr;
};

TEST_F(Option, PortPairsFirstThenDefaultsByExactKey) {
  vsTestPort_setOption("midp_selector_exit", "Leave");
  vsTestPort_setOption("own.key", "\xE3\x82\xAD");  // U+30AD
  struct Case {
    const char* key;
    const char* expected;  // null: no value
  };
  const Case cases[] = {
      {"midp_alert_done", "Done"},
      {"midp_alert_don", nullptr},
      {"midp_alert_donee", nullptr},
      {"MIDP_ALERT_DONE", nullptr},
      {"midp_selector_exit", "Leave"},
      {"own.key", "\xE3\x82\xAD"},
      {"default.timezone", "Asia/Tokyo"},
      {"midp20_permissionDialog_foreground", "0x00000000"},
      {"unknown", nullptr},
  };
  for (const Case& c : cases) {
    vsTestPort_startCapture();
    const char* value = vsOption_getUtf8(c.key);
    const std::string trace = vsTestPort_stopCapture().trace;
    // Each look-up asks the port once, even when the answer comes from the defaults or there is
    // none.
    EXPECT_EQ(count(trace, "JkOptionGetString("), 1u) << c.key << ": " << trace;
    if (c.expected == nullptr)
      EXPECT_EQ(value, nullptr) << c.key;
    else
      EXPECT_STREQ(value, c.expected) << c.key;
  }
  // vsOption_getDefault reads only the built-in table, so it answers Exit though the port set
  // Leave.
  EXPECT_STREQ(vsOption_getDefault("midp_selector_exit"), "Exit");
  EXPECT_EQ(vsOption_getDefault(""), nullptr);
}

TEST_F(Option, AnswersShareTheBufferAndUpTo511BytesPass) {
  const std::string longest(511, 'v');
  vsTestPort_setOption("a", "first");
  vsTestPort_setOption("b", longest.c_str());
  const char* first = vsOption_getUtf8("a");
  ASSERT_NE(first, nullptr);
  EXPECT_STREQ(first, "first");
  const char* second = vsOption_getUtf8("b");
  // Both answers point into the one buffer, so an earlier answer must be copied before the next
  // look-up.
  EXPECT_EQ(second, first) << "both answers are in the one option buffer";
  EXPECT_EQ(std::string(second), longest);
  EXPECT_NE(std::string(first), "first") << "the second look-up overwrote the first answer";
}

TEST_F(Option, EmptyAndOverlongKeysDoNotAskThePort) {
  vsTestPort_startCapture();
  const char* empty = vsOption_getUtf8("");
  std::string trace = vsTestPort_stopCapture().trace;
  // An empty key answers "" rather than null, with a warning and no port call.
  ASSERT_NE(empty, nullptr);
  EXPECT_STREQ(empty, "");
  EXPECT_EQ(count(trace, "vsOption_getUtf8: key can't be empty"), 1u) << trace;
  EXPECT_EQ(count(trace, "JkOptionGetString("), 0u) << trace;

  struct Case {
    size_t units;
    bool asked;
  };
  // The key bound is 256 units: 256 asks the port, 257 and 300 return null without asking.
  for (const Case c : {Case{256, true}, Case{257, false}, Case{300, false}}) {
    const std::string key(c.units, 'k');
    vsTestPort_setOption(key.c_str(), "x");
    vsTestPort_startCapture();
    const char* value = vsOption_getUtf8(key.c_str());
    trace = vsTestPort_stopCapture().trace;
    EXPECT_EQ(count(trace, "JkOptionGetString("), c.asked ? 1u : 0u) << c.units << " units: " << trace;
    if (c.asked)
      EXPECT_STREQ(value, "x") << c.units;
    else
      EXPECT_EQ(value, nullptr) << c.units;
  }
  // 100 three-byte characters are 100 units: within the bound.
  std::string kana;
  // Units are characters, not bytes: 300 bytes here are 100 units.
  for (int i = 0; i < 100; ++i) kana += "\xE3\x82\xAD";
  vsTestPort_setOption(kana.c_str(), "kana");
  EXPECT_STREQ(vsOption_getUtf8(kana.c_str()), "kana");
}

TEST_F(Option, A512ByteAnswerStopsTheVm) {
  const std::string tooLong(512, 'v');
  vsTestPort_setOption("big", tooLong.c_str());
  static VmExitPoint point;
  vsTestPort_startCapture();
  // setjmp returns nonzero when stopping the VM comes back through the pushed exit point; the
  // point is removed, the trace checked, and the test ends.
  if (setjmp(point.buffer) != 0) {
    vsExitPoint_remove(&point);
    const std::string trace = vsTestPort_stopCapture().trace;
    EXPECT_EQ(count(trace, "JkOptionGetString() returned too large string."), 1u) << trace;
    EXPECT_EQ(count(trace, "bufferOverflow"), 1u) << trace;
    return;
  }
  vsExitPoint_push(&point);
  // A 512-byte answer must stop the VM; reaching the lines after this call means it went through.
  vsOption_getUtf8("big");
  vsExitPoint_remove(&point);
  vsTestPort_stopCapture();
  ADD_FAILURE() << "a 512-byte answer went through";
}

TEST_F(Option, NumericRegistryAndSerial) {
  EXPECT_EQ(vsOption_getValue(0, 5), kVsOption_noValue);
  vsOption_setValue(0, 5, 50);
  // Entries are keyed by the low 7 bits of the id: 0x85 and 0x105 both fall on 5, and the first
  // argument does not select the entry.
  vsOption_setValue(0, 0x85, 51);  // the same low 7 bits: the same entry
  EXPECT_EQ(vsOption_getValue(0, 5), 51);
  EXPECT_EQ(vsOption_getValue(9, 0x105), 51);
  EXPECT_EQ(vsOption_getValue(0, 6), kVsOption_noValue);
  // Fills the remaining kVsOption_valueSlots - 1 slots with ids 6 onward.
  for (int32_t id = 6; id < 6 + kVsOption_valueSlots - 1; ++id) vsOption_setValue(0, id, id * 10);
  EXPECT_EQ(vsOption_getValue(0, 14), 140);
  vsTestPort_startCapture();
  // The table is full: a new id is refused with a trace line, while an existing id is still
  // updated.
  vsOption_setValue(0, 40, 400);  // an eleventh id
  vsOption_setValue(0, 14, 141);  // an existing one still changes
  const std::string trace = vsTestPort_stopCapture().trace;
  EXPECT_EQ(count(trace, "vsOption: Error!! check MAX_VSOPTION_VALUE_REGIST_TABLE"), 1u) << trace;
  EXPECT_EQ(vsOption_getValue(0, 40), kVsOption_noValue);
  EXPECT_EQ(vsOption_getValue(0, 14), 141);

  // The serial counter starts at 1 after vsOption_initialize and goes up by one on each call.
  EXPECT_EQ(vsOption_nextSerial(), 1);
  EXPECT_EQ(vsOption_nextSerial(), 2);
  EXPECT_EQ(vsOption_nextSerial(), 3);
}

}  // namespace

}  // namespace option_test
