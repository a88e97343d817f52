/*
 * Checks the trace file through its public printers. With the registry switch off, nothing is
 * written and no file appears. With it on, the test reads the file back as UTF-16LE and compares
 * it unit by unit against the expected text. It also checks where a line put one unit at a time
 * lands among other threads' writes, and that concurrent formatted lines survive a flusher that
 * keeps closing and re-opening the file. TearDown closes the trace so each test starts with
 * tracing off.
 */
#include "port/support/tracefile.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <string>
#include <thread>
#include <vector>

#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"
#include "port/support/tests/tracelog_setting.h"
#include "port/trace.h"

namespace {

// The trace file's text, read back from UTF-16LE.
std::u16string traceText(const CeDeviceRoot& root, const char* name) {
  // Binary mode keeps the byte pairs exactly as written; the file lies under the device root's
  // host directory.
  std::ifstream in(root.host(std::string("Program Files/Vostel/") + name), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::u16string text;
  // Each pair is low byte then high byte, so the bytes 16 04 become U+0416.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2)
    text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                         (static_cast<unsigned char>(bytes[i + 1]) << 8)));
  // An odd byte count means a unit was cut; the loop above drops that last byte.
  EXPECT_EQ(bytes.size() % 2, 0u);
  return text;
}

// Compares two texts and names the first unit where they differ.
void expectSameText(const std::u16string& got, const std::u16string& want) {
  size_t i = 0;
  // i ends at the first differing unit, or at the end of the shorter text.
  while (i < got.size() && i < want.size() && got[i] == want[i])
    ++i;
  if (i == got.size() && i == want.size())
    return;
  const auto show = [i](const std::u16string& text) {
    std::string out;
    for (size_t k = i; k < text.size() && k < i + 24; ++k)
      out += text[k] < 0x80 ? std::string(1, static_cast<char>(text[k])) : "\\u" + std::to_string(text[k]);
    return out;
  };
  ADD_FAILURE() << "texts differ at unit " << i << " (lengths " << got.size() << ", " << want.size() << "): got \""
                << show(got) << "\", want \"" << show(want) << "\"";
}

class TraceFileTest : public testing::Test {
 protected:
  void TearDown() override { TraceClose(); }
  CeDeviceRoot root_;
};

TEST_F(TraceFileTest, ClosedWhileTraceLogIsMissingOrZero) {
  EXPECT_EQ(TraceLogOpen(u"t.txt"), 0);  // 0 after init
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  // With the value deleted rather than 0, the open below must still refuse.
  ASSERT_EQ(RegDeleteValueW(key, u"TraceLog"), ERROR_SUCCESS);
  RegCloseKey(key);
  EXPECT_EQ(TraceLogOpen(u"t.txt"), 0);
  // With no stream these do nothing and the flush answers 0, so the file is never created.
  TracePrintfW(u"x");
  TraceLineA("y");
  EXPECT_EQ(TraceFlush(), 0);
  std::ifstream in(root_.host("Program Files/Vostel/t.txt"));
  EXPECT_FALSE(in.good());
}

TEST_F(TraceFileTest, WritesUtf16WithoutMarkAndCutsBoundedPrinters) {
  setTraceLog(1);
  ASSERT_EQ(TraceLogOpen(u"t.txt"), 1);
  // A second open while one is open answers 1 without opening other.txt; all text goes to t.txt.
  EXPECT_EQ(TraceLogOpen(u"other.txt"), 1);
  TraceLineW(u"\u0416");
  TracePrintfW(u"%s-%d|", u"w", 1);
  // The bounded printer keeps 256 of the 300 units.
  TracePrintfW(u"%s", std::u16string(300, u'a').c_str());
  TracePutCharW(u'|');
  TraceWriteCountedA("abc\xd0\x96zz", 4);  // the count cuts a character; nothing after it is written
  TraceLineA("|\xd0\x96");
  TraceStringA("s");
  TracePrintfA("%s%d", "n", 7);
  TracePrintfA("%s", std::string(300, 'b').c_str());
  TracePrintfUnboundedW(u"|%S", std::string(400, 'c').c_str());
  // The flush re-opens for appending, so "after" follows the earlier text instead of truncating
  // it.
  ASSERT_EQ(TraceFlush(), 1);
  TraceLineW(u"after");
  TraceClose();
  // "abc" plus U+FFFD comes from the four counted bytes; the unbounded printer keeps all 400 'c'.
  const std::u16string want = u"\u0416\nw-1|" + std::u16string(256, u'a') + u"|abc\uFFFD|\u0416\nsn7" +
                              std::u16string(256, u'b') + u"|" + std::u16string(400, u'c') + u"after\n";
  expectSameText(traceText(root_, "t.txt"), want);
}

// Runs the writes on a thread of their own and waits for it.
template <typename Writes>
void onOtherThread(Writes writes) {
  // Joining before the next put makes the other thread's write land at a fixed point.
  std::thread(writes).join();
}

void putUnits(const std::u16string& units) {
  for (char16_t unit : units)
    TracePutCharW(unit);
}

TEST_F(TraceFileTest, ConsoleLinesLandWholeAmidOtherThreadsTexts) {
  setTraceLog(1);
  ASSERT_EQ(TraceLogOpen(u"t.txt"), 1);
  putUnits(u"a");
  // 'a' is pending; the owner's own write sends it first, giving "ab\n".
  TraceWriteW(u"b\n");  // the same thread's next write keeps its order
  putUnits(u"@f0");
  onOtherThread([] { TraceLineW(u"other"); });  // lands before the line being put
  // The newline writes "@f0\n" whole, after the other thread's "other\n".
  putUnits(u"\n");
  putUnits(u"x");
  ASSERT_EQ(TraceFlush(), 1);  // a flush writes the part put so far
  onOtherThread([] { TraceLineW(u"y"); });
  putUnits(u"p");
  // The other thread's put writes the pending "p" and takes ownership, so the output has "pq\n".
  onOtherThread([] { putUnits(u"q\n"); });  // another thread's put ends the line
  putUnits(std::u16string(300, u'c'));       // written at kTraceBoundedChars units
  onOtherThread([] { TraceLineW(u"z"); });
  TraceClose();  // the close writes the rest
  // The 300 units split into 256 written at the bound and 44 written by the close, after "z\n".
  const std::u16string want = u"ab\nother\n@f0\nxy\npq\n" + std::u16string(256, u'c') + u"z\n" +
                              std::u16string(44, u'c');
  expectSameText(traceText(root_, "t.txt"), want);
}

TEST_F(TraceFileTest, ThreadsWriteWholeLinesWhileAnotherFlushes) {
  setTraceLog(1);
  ASSERT_EQ(TraceLogOpen(u"t.txt"), 1);
  std::vector<std::thread> writers;
  std::atomic<int> done{0};
  for (int t = 0; t < 4; ++t)
    writers.emplace_back([t, &done] {
      for (int i = 0; i < 10000; ++i)
        TracePrintfW(u"thread %d line %05d\n", t, i);
      ++done;
    });
  std::thread flusher([&done] {
    // Flushes keep coming until all four writers have counted themselves done.
    while (done.load() < 4)
      TraceFlush();
  });
  for (std::thread& w : writers)
    w.join();
  flusher.join();
  TraceClose();
  const std::u16string text = traceText(root_, "t.txt");
  size_t lines = 0, start = 0;
  std::vector<int> next(4, 0);
  while (start < text.size()) {
    const size_t end = text.find(u'\n', start);
    ASSERT_NE(end, std::u16string::npos);
    const std::u16string line = text.substr(start, end - start);
    // "thread T line NNNNN" is 7 + 1 + 6 + 5 = 19 units; a cut or mixed line changes this.
    ASSERT_EQ(line.size(), 19u) << "line " << lines;
    const int t = line[7] - u'0';
    ASSERT_TRUE(t >= 0 && t < 4) << "line " << lines;
    int number = 0;
    for (size_t k = 14; k < 19; ++k)
      number = number * 10 + (line[k] - u'0');
    // next[t] requires each thread's numbers in print order, none lost or repeated.
    EXPECT_EQ(number, next[static_cast<size_t>(t)]++) << "line " << lines;
    ++lines;
    start = end + 1;
  }
  // Four threads times 10000 lines.
  EXPECT_EQ(lines, 40000u);
}

}  // namespace
