// The composed device screen against committed goldens: windows of two
// processes over the desktop with the task bar, and the desktop after Home;
// pixel waits; a screen wait that fails names its first differences and
// writes a diff picture. VS_REBASELINE=1 rewrites the goldens.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "ce/ipc/connection.h"
#include "ce/proc/process.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/pngcompare.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/window.h"

namespace screen_test {

namespace {

constexpr UINT kShow = WM_USER + 20;
constexpr UINT kMove = WM_USER + 23;
constexpr UINT kFullScreen = WM_USER + 25;
constexpr UINT kCursor = WM_USER + 26;
constexpr UINT kGx = WM_USER + 27;
constexpr UINT kInvalidate = WM_USER + 28;
constexpr LPARAM kHideBarAndIcon = 0x0002 | 0x0020;  // SHFS_HIDETASKBAR | SHFS_HIDESTARTICON
constexpr LPARAM kGreen = 0x07E0;

std::string golden(const std::string& name) { return std::string(VS_GOLDEN_DIR) + "/" + name; }

// A device with its server and the case's cedevice commands.
struct Device {
  CeDeviceRoot root;
  CeServer server;
  CeCommands commands;
  Device() { vsCeProc_start(); }
  ~Device() {
    const CeChildResult end = commands.finish();
    EXPECT_EQ(end.status, 0) << end.output;
    EXPECT_EQ(end.output, "") << "every answer was read";
  }
};

TEST(CeScreen, TwoProcessesWindowsTaskBarAndHome) {
  Device d;
  CePeer a({"Probe", "A", "brush", "3366CC"});
  CePeer b({"Probe", "B", "brush", "CC6633"});
  ASSERT_NE(a.hwnd, nullptr);
  ASSERT_NE(b.hwnd, nullptr);
  ASSERT_TRUE(PostMessageW(b.hwnd, kMove, 40 | 100 << 16, 160 | 120 << 16));
  EXPECT_EQ(b.line(), "move 1");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_two_windows.png")), "");
  const std::string root = d.root.path();
  // Rows below 273 too: their index does not fit in 16 bits.
  EXPECT_EQ(d.commands.run({"wait", root, "--pixel", "5,5=FFFFFF", "--pixel", "0,30=3366CC", "--pixel", "40,100=CC6633",
                     "--pixel", "239,0=000080", "--pixel", "5,280=3366CC", "--pixel", "120,319=008080"})
                .status,
            0);
  EXPECT_EQ(d.commands.run({"wait", root, "--pixel", "120,319=3366CC", "--timeout", "1"}).status, 1);

  // The wire's two pixel forms: a narrow word (index << 16 | RGB565, the
  // old form) and a wide pair of words.
  const struct {
    bool wide;
    uint32_t index;
    uint16_t rgb565;
    uint32_t status;  // 0 holds, 1 timed out
  } waits[] = {
      {false, 30 * 240, 0x3339, 0},   {true, 30 * 240, 0x3339, 0},   {true, 280 * 240 + 5, 0x3339, 0},
      {true, 319 * 240 + 120, 0x0410, 0}, {true, 319 * 240 + 120, 0x3339, 1}, {true, 320 * 240, 0x0410, ERROR_INVALID_PARAMETER},
  };
  for (const auto& c : waits) {
    const int fd = vsCeIpc_connectRoot(root);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> bytes;
    const uint32_t words[2] = {c.wide ? c.index : c.index << 16 | c.rgb565, c.rgb565};
    for (int b = 0; b < (c.wide ? 8 : 4); ++b)
      bytes.push_back(static_cast<uint8_t>(words[b / 4] >> (8 * (b % 4))));
    Frame f{FrameKind::WaitScreen, 1, {}};
    f.u32(1).u32(c.wide ? 9 : 1).str(u"").bin(bytes);
    Frame answer;
    const char* reason = nullptr;
    ASSERT_TRUE(vsCeIpc_write(fd, f) && vsCeIpc_read(fd, &answer, &reason)) << c.index;
    EXPECT_EQ(answer.u32At(0), c.status) << "wide " << c.wide << " index " << c.index;
    close(fd);
  }

  ASSERT_EQ(d.commands.run({"key", root, "home"}).status, 0);
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_home.png")), "");

  // A screen that never comes: the first differences (the title's first
  // ink on the task bar, gone under Home) and a diff picture.
  const std::string expected = d.root.host("expected.png");
  ASSERT_EQ(d.commands.run({"key", root, "home"}).status, 0);
  ASSERT_EQ(d.commands.run({"screenshot", root, expected}).status, 0);
  ASSERT_EQ(d.commands.run({"key", root, "home"}).status, 0);
  const CeChildResult late = d.commands.run({"wait", root, "--screen", expected, "--timeout", "300"});
  EXPECT_EQ(late.status, 1);
  EXPECT_NE(late.output.find("cedevice wait: timed out\npixel 26,9 expected FFFFFF actual 000084\n"), std::string::npos)
      << late.output;
  struct stat st;
  EXPECT_EQ(stat(d.root.host("expected-diff.png").c_str(), &st), 0);

  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

// Text drawn by DrawTextW in a window, and the foreground window's title on
// the task bar, in Latin, then Cyrillic and Japanese.
TEST(CeScreen, CentredTextAndTaskBarTitle) {
  Device d;
  CePeer a({"Probe", "Vostel_VM", "brush", "FFFFFF", "text", "Vostel_VM"});
  ASSERT_NE(a.hwnd, nullptr);
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_drawtext.png")), "");
  CePeer b({"Probe", "Привет_こんにちは", "brush", "FFFFFF", "text", "Привет_こんにちは"});
  ASSERT_NE(b.hwnd, nullptr);
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_title.png")), "");
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

TEST(CeScreen, FullScreenHourglassAndGameDisplay) {
  Device d;
  const std::string root = d.root.path();
  CePeer a({"Probe", "A", "brush", "3366CC"});
  CePeer b({"Probe", "B", "brush", "CC6633"});
  ASSERT_TRUE(PostMessageW(b.hwnd, kMove, 40 | 100 << 16, 160 | 120 << 16));
  EXPECT_EQ(b.line(), "move 1");

  // The task bar hides only while B, which hid it, is foreground.
  ASSERT_TRUE(PostMessageW(b.hwnd, kFullScreen, 0, kHideBarAndIcon));
  EXPECT_EQ(b.line(), "fullscreen 1");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_full_screen.png")), "");
  ASSERT_TRUE(SetForegroundWindow(a.hwnd));
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_a_on_top.png")), "");

  // The hourglass follows the foreground process's cursor.
  ASSERT_TRUE(PostMessageW(a.hwnd, kCursor, 0, 2));
  EXPECT_EQ(a.line(), "cursor 0");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_hourglass.png")), "");
  ASSERT_TRUE(SetForegroundWindow(b.hwnd));
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_full_screen.png")), "");

  // A's game display: only inside A, under B; whole when B hides; painted
  // over only where A paints.
  ASSERT_TRUE(PostMessageW(a.hwnd, kGx, 0, kGreen));
  EXPECT_EQ(a.line(), "gx 1");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_gx_under.png")), "");
  ASSERT_TRUE(PostMessageW(b.hwnd, kShow, 0, SW_HIDE));
  EXPECT_EQ(b.line(), "show 1");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_gx_hourglass.png")), "");
  ASSERT_TRUE(PostMessageW(a.hwnd, kCursor, 0, 1));
  EXPECT_EQ(a.line(), "cursor 1");
  ASSERT_TRUE(PostMessageW(a.hwnd, kInvalidate, 100 | 50 << 16, 200 | 150 << 16));
  EXPECT_EQ(a.line(), "invalidate 1");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_gx_painted.png")), "");

  // With GX 0 the game display is refused.
  ASSERT_EQ(d.commands.run({"reg", root, "set", "HKLM\\Device\\Display", "GX", "dword", "0"}).status, 0);
  CePeer c({"Probe", "C", "hidden"});
  ASSERT_TRUE(PostMessageW(c.hwnd, kGx, 0, kGreen));
  EXPECT_EQ(c.line(), "gx 0");

  for (CePeer* p : {&a, &b, &c})
    PostMessageW(p->hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
  EXPECT_EQ(c.finish(), 0);
}

}  // namespace

}  // namespace screen_test
