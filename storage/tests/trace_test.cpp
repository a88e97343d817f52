/*
 * Tests the trace layer by routing its output lines through capture into gLines, so each case can
 * read back the exact text. Located lines take file, function and line from trace_setLocation or
 * TRACE_REPORT, keep only the file's base name after the last slash or backslash, and may be
 * wrapped in DEBUG tags. trace_printf, trace_write and trace_dumpText write lines without a
 * location. The last case sets no writer and reads the UTF-16 file that TraceLogOpen writes once
 * the TraceLog registry value is 1.
 */
#include "storage/trace.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"
#include "port/support/tracefile.h"

namespace trace_test {

namespace {

// Captured lines in order, each with its final newline; SetUp clears them.
std::vector<std::string> gLines;

void capture(const char* text) { gLines.emplace_back(text); }

class Trace : public testing::Test {
 protected:
  void SetUp() override {
    gLines.clear();
    // Installs capture and turns the debug tag off, so a tag set in one case cannot leak into the
    // next.
    trace_setLineWriter(capture);
    trace_setDebugTag(false);
  }
  // A null writer closes the log again, so no later test writes into gLines.
  void TearDown() override {
    trace_setLineWriter(nullptr);
    trace_setDebugTag(false);
  }
};

TEST_F(Trace, ReportsTheFileByItsBaseName) {
  struct Case {
    const char* file;
    const char* shown;
  };
  // A path ending in a separator shows an empty name, and mixed separators are split at whichever
  // comes last.
  const Case cases[] = {
      {"a\\b\\ojms_ext.c", "ojms_ext.c"},
      {"/work/src/port/jk_gfx_image.cpp", "jk_gfx_image.cpp"},
      {"plain.c", "plain.c"},
      {"mixed/dir\\last.c", "last.c"},
      {"ends\\", ""},
  };
  for (const Case& c : cases) {
    gLines.clear();
    trace_setLocation(c.file, "fn", 42);
    trace_format("no such %s", "info");
    trace_emit();
    ASSERT_EQ(gLines.size(), 1u) << c.file;
    EXPECT_EQ(gLines[0], std::string(c.shown) + "(42)(fn): no such info\n") << c.file;
  }
}

TEST_F(Trace, DebugTagWrapsTheLine) {
  trace_setDebugTag(true);
  trace_setLocation("x\\y.c", "_splitMIDletString", 7);
  trace_formatAndEmit("illegal parameter");
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0], "<DEBUG>y.c(7)(_splitMIDletString): illegal parameter</DEBUG>\n");
}

TEST_F(Trace, UnsetTextsPrintEmptyAndThePendingEntryPersists) {
  trace_setLocation(nullptr, nullptr, 3);
  trace_format("m%d", 1);
  trace_emit();
  // emit does not clear the pending entry, so a second emit repeats the line exactly.
  trace_emit();
  ASSERT_EQ(gLines.size(), 2u);
  EXPECT_EQ(gLines[0], "(3)(): m1\n");
  EXPECT_EQ(gLines[1], gLines[0]);
}

TEST_F(Trace, ReportMacroNamesThisFileAndFunction) {
  // Takes the line number one ahead so it names the TRACE_REPORT line; the function shows as
  // TestBody, the method that TEST_F defines.
  const int line = __LINE__ + 1;
  TRACE_REPORT(kTraceLevelError, "value %d", 5);
  ASSERT_EQ(gLines.size(), 1u);
  EXPECT_EQ(gLines[0], "trace_test.cpp(" + std::to_string(line) + ")(TestBody): value 5\n");
}

TEST_F(Trace, LinesWithoutLocation) {
  trace_printf("%s=%d", "k", 9);
  trace_write("plain");
  trace_dumpText("body", 4);
  ASSERT_EQ(gLines.size(), 3u);
  EXPECT_EQ(gLines[0], "k=9\n");
  EXPECT_EQ(gLines[1], "plain\n");
  EXPECT_EQ(gLines[2],
            "\n*** DUMP TEXT , size = 4 *** \n--------------------------------------------\nbody\n"
            "--------------------------------------------\n");
}

TEST_F(Trace, EveryLevelPasses) {
  // Negative and very large levels pass too, so no level is ever filtered out.
  for (int32_t level : {-1, 0, 3, 100})
    EXPECT_TRUE(trace_isLevelOn(level, "f", "g")) << level;
}

TEST_F(Trace, NothingIsWrittenWhileTheLogIsClosed) {
  trace_setLineWriter(nullptr);
  TRACE_REPORT(kTraceLevelError, "lost");
  trace_printf("lost");
  trace_write("lost");
  trace_dumpText("lost", 4);
  EXPECT_TRUE(gLines.empty());
}

TEST_F(Trace, LongMessagesAreCut) {
  const std::string longText(5000, 'x');
  trace_setLocation("f.c", "g", 1);
  trace_formatAndEmit("%s", longText.c_str());
  trace_printf("%s", longText.c_str());
  ASSERT_EQ(gLines.size(), 2u);
  // The 5000-character message is cut, yet each line still ends in a newline.
  EXPECT_LT(gLines[0].size(), longText.size());
  EXPECT_EQ(gLines[0].back(), '\n');
  EXPECT_EQ(gLines[1].back(), '\n');
}

TEST(TraceLog, LinesGoToTheUtf16TraceFileWithoutAWriter) {
  CeDeviceRoot root;
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const DWORD on = 1;
  ASSERT_EQ(RegSetValueExW(key, u"TraceLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4), ERROR_SUCCESS);
  RegCloseKey(key);
  // A return of 1 means the log opened; the file is created under Program Files/Vostel.
  ASSERT_EQ(TraceLogOpen(u"s.txt"), 1);
  trace_setLocation("a\\b.c", "f", 9);
  // The UTF-8 bytes for é become the single UTF-16 unit U+00E9 in the file.
  trace_formatAndEmit("caf\xc3\xa9");
  trace_dumpText("t", 1);
  TraceClose();
  std::ifstream in(root.host("Program Files/Vostel/s.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string text;
  // Rebuilds little-endian 16-bit units from byte pairs; a trailing odd byte is dropped.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  const std::u16string want =
      u"b.c(9)(f): caf\u00e9\n\n*** DUMP TEXT , size = 1 *** \n--------------------------------------------\nt\n"
      u"--------------------------------------------\n";
  EXPECT_TRUE(text == want) << bytes.size();
}

}  // namespace

}  // namespace trace_test
