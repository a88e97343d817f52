// The tokenizer, the command-line stack, the parameter file and what the
// VM program's command line asks for.
#include "port/host/cmdline.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "ce/reg/regapi.h"
#include "ce/testing/devroot.h"
#include "port/host/param_file.h"
#include "port/host/vm_cmdline.h"
#include "port/support/tracefile.h"

namespace {

// Non-ASCII units become '?', which is enough for the labels and comparisons here.
std::string utf8(const std::u16string& text) {
  std::string out;
  for (char16_t c : text) out += c < 0x80 ? static_cast<char>(c) : '?';
  return out;
}

// "key=value|key=value".
std::string pairs(const char16_t* line) {
  std::vector<CmdLineArg> args;
  ParseCommandLine(line, &args);
  std::string out;
  // A key with an empty value prints as "-N=", which the cases below rely on.
  for (const CmdLineArg& a : args) out += (out.empty() ? "" : "|") + utf8(a.key) + "=" + utf8(a.value);
  return out;
}

// Text before the first '-' is skipped, a key followed by another key gets an empty value, and an
// unclosed '<' takes the rest of the line.
TEST(CmdLine, Tokenizer) {
  const struct {
    const char16_t* line;
    const char* pairs;
  } cases[] = {
      {u"-R 3_1", "-R=3_1"},
      {u"-I <a b.jad> -N", "-I=<a b.jad>|-N="},
      {u"-A -B x", "-A=|-B=x"},
      {u"x -R 1", "-R=1"},
      {u"-I <abc", "-I=<abc"},
      {u"   -R    7   ", "-R=7"},
      {u"", ""},
      {nullptr, ""},
      {u"a b c", ""},
      {u"-K <x>y -L", "-K=<x>|-L="},  // the bracket token ends at '>'
      {u"-", "-="},
  };
  for (const auto& c : cases) EXPECT_EQ(pairs(c.line), c.pairs) << (c.line ? utf8(c.line) : "(null)");
}

TEST(CmdLine, StackRefusesAPushWhenFullAndPopsEmpty) {
  CmdLineStack stack;
  std::u16string text = u"x";
  // Popping an empty stack clears the output instead of leaving it as it was.
  stack.Pop(&text);
  EXPECT_EQ(text, u"");
  // Pushes the one-letter lines 'a', 'b' and so on; the expected 'j' below means the stack holds
  // ten.
  for (uint32_t i = 0; i < kCmdLineStackSize; ++i) ASSERT_TRUE(stack.Push(std::u16string(1, u'a' + i))) << i;
  EXPECT_FALSE(stack.Push(u"overflow"));
  EXPECT_EQ(stack.count(), kCmdLineStackSize);
  stack.Pop(&text);
  EXPECT_EQ(text, u"j");  // the last accepted push, not the refused one
  EXPECT_TRUE(stack.Push(u"k"));
  stack.Pop(&text);
  EXPECT_EQ(text, u"k");
}

TEST(CmdLine, ClearEmptiesAFullStackForNewLines) {
  CmdLineStack stack;
  for (uint32_t i = 0; i < kCmdLineStackSize; ++i) ASSERT_TRUE(stack.Push(u"old"));
  stack.Clear();
  EXPECT_EQ(stack.count(), 0u);
  std::u16string text = u"x";
  stack.Pop(&text);
  EXPECT_EQ(text, u"");
  // After Clear every slot accepts a push again.
  for (uint32_t i = 0; i < kCmdLineStackSize; ++i) ASSERT_TRUE(stack.Push(u"new")) << i;
  stack.Pop(&text);
  EXPECT_EQ(text, u"new");
}

void setTraceLog(DWORD value) {
  HKEY key;
  // The key is opened, not created, so it must already exist under the device root.
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  ASSERT_EQ(RegSetValueExW(key, u"TraceLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);
}

std::string traceFile(const CeDeviceRoot& root) {
  TraceFlush();
  // host() names the host file that backs the device path under this root.
  std::ifstream in(root.host("Program Files/Vostel/cmdline.trace.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  std::string text;
  // The trace is read as UTF-16LE; a unit with a non-zero high byte becomes '?'.
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) text += bytes[i + 1] == 0 ? bytes[i] : '?';
  return text;
}

TEST(CmdLine, TraceNamesAMissingBracketAndAFullStack) {
  CeDeviceRoot root;
  // Tracing is enabled before the log is opened, so the two messages below are recorded.
  setTraceLog(1);
  ASSERT_EQ(TraceLogOpen(u"cmdline.trace.txt"), 1);
  std::vector<CmdLineArg> args;
  ParseCommandLine(u"-I <abc", &args);
  CmdLineStack stack;
  // Pushing one line more than the stack holds produces exactly one "stack is full" message.
  for (uint32_t i = 0; i <= kCmdLineStackSize; ++i) stack.Push(u"t");
  EXPECT_EQ(traceFile(root),
            "No matched Angle Bracket specified in commandline\n"
            "CmdLineStack::Push(): the stack is full, the line is dropped\n");
  TraceClose();
}

TEST(CmdLine, ParameterFileRoundTrip) {
  CeDeviceRoot root;
  const std::u16string text = u"-I <a b.jad>";
  // Twelve units make the 24 bytes expected on disk.
  ASSERT_EQ(text.size(), 12u);
  ASSERT_EQ(WriteParameterFile(text), 1);
  std::ifstream in(root.host("Temp/Parameter.txt"), std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(in)), {}).size(), 24u);  // no mark, no terminator
  std::u16string back;
  ASSERT_EQ(ReadParameterFile(&back), 1);
  EXPECT_EQ(back, text);
  cByteBuf bytes;
  // A file that does not exist gives 0.
  EXPECT_EQ(ReadWholeFile(u"\\Temp\\missing.txt", &bytes), 0);
}

// -R takes suite_midlet: a missing or non-numeric piece reads as 0, three pieces or a missing
// value are errors, and a -TCK without a value is None.
TEST(VmCommandLine, StartRequests) {
  const struct {
    const char16_t* line;
    VmStartKind kind;
    int32_t suite, midlet;
    bool tck;
  } cases[] = {
      {u"-R 3_1", VmStartKind::Start, 3, 1, false},
      {u"-R 3", VmStartKind::Start, 3, 0, false},
      {u"-R 3_1_2", VmStartKind::Error, 0, 0, false},
      {u"-R", VmStartKind::Error, 0, 0, false},
      {u"-R _", VmStartKind::Start, 0, 0, false},  // two empty pieces
      {u"-R 3_", VmStartKind::Start, 3, 0, false},
      {u"-TCK 5", VmStartKind::Start, 5, 0, true},
      {u"-TCK", VmStartKind::None, 0, 0, false},
      {u"x -R 1", VmStartKind::Start, 1, 0, false},
      {u"-N 1 -R 2", VmStartKind::None, 0, 0, false},  // only the first pair counts
      {u"-R x7_2", VmStartKind::Start, 0, 2, false},
      {u"-R 99999999999_-4", VmStartKind::Start, INT32_MAX, -4, false},
      {u"", VmStartKind::None, 0, 0, false},
  };
  for (const auto& c : cases) {
    const VmStartRequest r = VmParseStartCommand(c.line);
    const std::string label = utf8(c.line);
    EXPECT_EQ(r.kind, c.kind) << label;
    EXPECT_EQ(r.suite, c.suite) << label;
    EXPECT_EQ(r.midlet, c.midlet) << label;
    EXPECT_EQ(r.tck, c.tck) << label;
  }
}

}  // namespace
