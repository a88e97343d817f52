#include "tools/testport/test_port.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <string>
#include <vector>

#include "port/device.h"
#include "port/trace.h"

namespace {

TEST(TestPort, TraceAndConsoleGoToTheirOwnStreams) {
  vsTestPort_startCapture();
  JkConsolePutChar('t');
  JkDebugPutChar('c');
  TracePrintfA("%s=%d\n", "x", 5);
  const TestPortCapture c = vsTestPort_stopCapture();
  EXPECT_EQ(c.trace, "tx=5\n");
  EXPECT_EQ(c.console, "c");
}

TEST(TestPort, UnitsBelow256AreBytesOthersUtf8) {
  struct Case {
    int32_t unit;
    const char* bytes;
  } cases[] = {
      {0x41, "A"},
      {0xE9, "\xE9"},
      {0x100, "\xC4\x80"},
      {0x7FF, "\xDF\xBF"},
      {0x3042, "\xE3\x81\x82"},
      {0x1FFFF, "\xEF\xBF\xBF"},  // only the low 16 bits count
  };
  for (const Case& k : cases) {
    vsTestPort_startCapture();
    EXPECT_EQ(JkDebugPutChar(k.unit), 0);
    EXPECT_EQ(JkConsolePutChar(k.unit), 0);
    const TestPortCapture c = vsTestPort_stopCapture();
    EXPECT_EQ(c.console, k.bytes) << k.unit;
    EXPECT_EQ(c.trace, k.bytes) << k.unit;
  }
}

TEST(TestPort, LongTracePrintfIsCut) {
  const std::string longText(300, 'a');
  vsTestPort_startCapture();
  TracePrintfA("%s", longText.c_str());
  EXPECT_EQ(vsTestPort_stopCapture().trace, std::string(255, 'a'));
}

// Standard output and error both into one pipe while the test runs; what
// came through so far, without waiting.
class SharedPipe {
 public:
  SharedPipe() {
    std::fflush(stdout);
    std::fflush(stderr);
    saved_[0] = dup(1);
    saved_[1] = dup(2);
    EXPECT_EQ(pipe(ends_), 0);
    fcntl(ends_[0], F_SETFL, O_NONBLOCK);
    dup2(ends_[1], 1);
    dup2(ends_[1], 2);
  }
  ~SharedPipe() {
    std::fflush(stdout);
    std::fflush(stderr);
    dup2(saved_[0], 1);
    dup2(saved_[1], 2);
    for (int fd : {saved_[0], saved_[1], ends_[0], ends_[1]}) close(fd);
  }
  std::string take() {
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(ends_[0], buffer, sizeof buffer)) > 0) text.append(buffer, static_cast<size_t>(n));
    return text;
  }

 private:
  int saved_[2];
  int ends_[2];
};

void putText(const std::string& text) {
  for (char c : text) JkDebugPutChar(static_cast<uint8_t>(c));
}

// The console is written a line at a time: an open line waits for its end,
// the trace (which must come after it), JkDebugFlush or a full holder.
TEST(TestPort, ConsoleWritesWholeLines) {
  SharedPipe out;
  putText("ab");
  EXPECT_EQ(out.take(), "");
  putText("c\nd");
  EXPECT_EQ(out.take(), "abc\n");
  JkDebugFlush();
  EXPECT_EQ(out.take(), "d");
  putText("before the trace ");
  EXPECT_EQ(out.take(), "");
  TracePrintfA("%s", "");
  EXPECT_EQ(out.take(), "before the trace ");
  putText(std::string(5000, 'x'));
  EXPECT_EQ(out.take(), std::string(4096, 'x'));
  JkDebugFlush();
  EXPECT_EQ(out.take(), std::string(904, 'x'));
}

// A launcher's line goes out at once, before a console line still held,
// but after one whose start the trace pushed out: never inside it.
TEST(TestPort, LauncherLinesNeverCutAConsoleLine) {
  SharedPipe out;
  putText("\n");
  out.take();
  vsTestPort_putLine("event %d %d", 2, 0);
  EXPECT_EQ(out.take(), "event 2 0\n");
  putText("held");
  vsTestPort_putLine("dialog %d", 1);
  EXPECT_EQ(out.take(), "dialog 1\n");
  TracePrintfA("%s", "");
  EXPECT_EQ(out.take(), "held");
  vsTestPort_putLine("event %d %d", 3, 0);
  vsTestPort_putLine("%s", std::string(300, 'y').c_str());
  EXPECT_EQ(out.take(), "");
  putText(" line\nnext");
  EXPECT_EQ(out.take(), " line\nevent 3 0\n" + std::string(255, 'y') + "\n");
  JkDebugFlush();
  EXPECT_EQ(out.take(), "next");
  vsTestPort_startCapture();
  putText("captured\n");
  vsTestPort_putLine("event %d %d", 4, 0);
  EXPECT_EQ(vsTestPort_stopCapture().console, "captured\n");
  EXPECT_EQ(out.take(), "");
  putText("\n");
  EXPECT_EQ(out.take(), "\nevent 4 0\n");
}

// The trace, a unit at a time, leaves in lines; console output and a
// capture's start first write what the trace holds, so the order of the
// two streams stays.
TEST(TestPort, TraceLeavesByTheLineAndBeforeTheConsole) {
  SharedPipe out;
  JkConsolePutChar('a');
  JkConsolePutChar('b');
  EXPECT_EQ(out.take(), "");
  JkConsolePutChar('\n');
  EXPECT_EQ(out.take(), "ab\n");
  JkConsolePutChar('t');
  JkDebugPutChar('c');
  EXPECT_EQ(out.take(), "t");
  JkDebugFlush();
  EXPECT_EQ(out.take(), "c");
  JkConsolePutChar('u');
  vsTestPort_startCapture();
  JkConsolePutChar('v');
  EXPECT_EQ(vsTestPort_stopCapture().trace, "v");
  EXPECT_EQ(out.take(), "u");
  const std::string line(5000, 'x');
  for (char ch : line) JkConsolePutChar(ch);
  EXPECT_EQ(out.take(), std::string(4096, 'x'));
  TracePrintfA("!\n");
  EXPECT_EQ(out.take(), std::string(904, 'x') + "!\n");
}

}  // namespace

// The hook sees each ended console line once, without its end, in order;
// trace lines and an unended line do not reach it; a cleared hook nothing.
std::vector<std::string> gHookedLines;
void hookLine(const std::string& line) { gHookedLines.push_back(line); }

TEST(TestPort, ConsoleLineHookSeesEndedLines) {
  gHookedLines.clear();
  vsTestPort_setConsoleLineHook(hookLine);
  vsTestPort_startCapture();
  for (const char* text : {"@one\n", "two \xE9\n", "\n", "open"}) {
    for (const char* c = text; *c != '\0'; ++c) JkDebugPutChar(static_cast<uint8_t>(*c));
  }
  TracePrintfA("trace line\n");
  vsTestPort_setConsoleLineHook(nullptr);
  JkDebugPutChar('\n');
  vsTestPort_stopCapture();
  EXPECT_EQ(gHookedLines, (std::vector<std::string>{"@one", "two \xE9", ""}));
}

TEST(TestPort, VmWindowHandleIsTheOneALauncherSet) {
  EXPECT_EQ(VmWndGetHandle(), nullptr);
  HWND window = reinterpret_cast<HWND>(uintptr_t{0x10004});
  vsTestPort_setVmWindow(window);
  EXPECT_EQ(VmWndGetHandle(), window);
  vsTestPort_setVmWindow(nullptr);
  EXPECT_EQ(VmWndGetHandle(), nullptr);
}
