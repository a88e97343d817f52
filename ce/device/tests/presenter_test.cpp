// The SDL presenter of `cedevice serve --display sdl`, under SDL's dummy
// video driver and, in the x86_64 tree, under a real X server (xvfb-run):
// the picture read back is the composite with each pixel a Scale x Scale
// square; host keys and the mouse, pushed as SDL events, reach the
// foreground probe as the host key table says; closing the window stops
// the device; without a presenter `screenshot --presented` fails.
#include <SDL_keycode.h>
#include <SDL_mouse.h>
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ce/device/screenshot.h"
#include "ce/proc/process.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/hostevents.h"
#include "ce/testing/pngcompare.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/screen.h"
#include "ce/user/window.h"

namespace {

constexpr UINT kMove = WM_USER + 23;

CeChildResult command(const std::vector<std::string>& args) {
  std::vector<std::string> argv{vsCeTest_bin("cedevice")};
  argv.insert(argv.end(), args.begin(), args.end());
  return vsCeTest_run(argv);
}

std::string golden(const std::string& name) { return std::string(VS_GOLDEN_DIR) + "/" + name; }

// A device root served with a presenter on the given SDL video driver.
struct Device {
  // Declared before log, so it is already built when log's initializer calls root.host; members
  // are constructed in declaration order.
  CeDeviceRoot root;
  std::unique_ptr<CeServer> server;
  // Host path of the file the probe writes its received messages to when it is started with "log".
  std::string log = root.host("probe.log");

  // The driver goes into SDL_VIDEODRIVER and a non-empty scale into the registry, both before the
  // server is started. An empty scale leaves the Scale value unwritten. A failed reg set only
  // records a failure, and the server is still started. wrapper is a command prefix for the
  // server, used for xvfb-run under X11.
  explicit Device(const char* driver, const std::string& scale = "",
                  const std::vector<std::string>& wrapper = {}) {
    setenv("SDL_VIDEODRIVER", driver, 1);
    if (!scale.empty() &&
        command({"reg", root.path(), "set", "HKLM\\Device\\Display", "Scale", "dword", scale}).status != 0)
      ADD_FAILURE() << "cedevice reg set Scale " << scale;
    server.reset(new CeServer({"--display", "sdl"}, wrapper));
    vsCeProc_start();
  }

  // Rereads the whole probe log on each call. A log that does not exist yet gives an empty vector.
  std::vector<std::string> lines() {
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
  }
};

// "" when the presenter's read-back shows each pixel of the composite as a
// scale x scale square; else the first differences.
std::string presentedDiffers(const Device& d, uint32_t scale) {
  const std::string composite = d.root.host("composite.png"), presented = d.root.host("presented.png");
  // Both screenshots are taken one after the other. The plain one is the composite at kScreenWidth
  // x kScreenHeight; the --presented one must be scale times larger in each direction.
  const CeChildResult plain = command({"screenshot", d.root.path(), composite});
  const CeChildResult shown = command({"screenshot", d.root.path(), presented, "--presented"});
  // A failed screenshot returns the output of both commands as the difference.
  if (plain.status != 0 || shown.status != 0) return "screenshot: " + plain.output + shown.output;
  std::vector<uint16_t> small, large;
  std::string error;
  if (!vsCeScreenshot_read(composite, kScreenWidth, kScreenHeight, &small, &error) ||
      !vsCeScreenshot_read(presented, kScreenWidth * scale, kScreenHeight * scale, &large, &error))
    return error;
  std::ostringstream diff;
  int shownDiffs = 0;
  // Stops after 10 differences so a wholly wrong picture gives a short message.
  for (uint32_t y = 0; y < kScreenHeight * scale && shownDiffs < 10; ++y) {
    for (uint32_t x = 0; x < kScreenWidth * scale && shownDiffs < 10; ++x) {
      // Each presented pixel is checked against the composite pixel it came from. For example, at
      // scale 2 the presented pixel (5, 7) is compared with composite (2, 3), because 5/2 = 2 and
      // 7/2 = 3.
      const uint16_t want = small[(y / scale) * kScreenWidth + x / scale],
                     got = large[y * kScreenWidth * scale + x];
      if (want != got) {
        char text[96];
        std::snprintf(text, sizeof text, "presented %u,%u: expected %06X, got %06X\n", x, y,
                      vsCeScreenshot_rgb888(want), vsCeScreenshot_rgb888(got));
        diff << text;
        ++shownDiffs;
      }
    }
  }
  return diff.str();
}

// Two painted windows of two processes over the task bar, as composed and
// as presented.
void expectTwoWindowsPresented(Device& d) {
  CePeer a({"Probe", "A", "brush", "3366CC"});
  CePeer b({"Probe", "B", "brush", "CC6633"});
  ASSERT_NE(a.hwnd, nullptr);
  ASSERT_NE(b.hwnd, nullptr);
  // Packs 16-bit pairs low half first. wParam 40 | 100 << 16 asks for position 40,100.
  ASSERT_TRUE(PostMessageW(b.hwnd, kMove, 40 | 100 << 16, 160 | 120 << 16));
  // Waiting for the probe's "move 1" answer makes sure the screen is read only after the move.
  EXPECT_EQ(b.line(), "move 1");
  EXPECT_EQ(vsCeTest_screenDiffers(golden("screen_two_windows.png")), "");
  // No Scale is written for these devices, so the presented picture is expected at scale 2.
  EXPECT_EQ(presentedDiffers(d, 2), "");
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
  // Each probe exits with status 0 after WM_CLOSE.
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

TEST(CePresenter, PresentsTheCompositeScaledTwice) {
  Device d("dummy");
  expectTwoWindowsPresented(d);
  EXPECT_EQ(d.server->stop(), 0);
}

TEST(CePresenter, ScaleComesFromTheRegistry) {
  const struct {
    const char* value;
    uint32_t scale;
  } cases[] = {{"1", 1}, {"3", 3}, {"5", 2}};
  for (const auto& c : cases) {
    // Each case gets its own device root and server, so the Scale of one case never reaches the
    // next.
    Device d("dummy", c.value);
    EXPECT_EQ(presentedDiffers(d, c.scale), "") << "Scale " << c.value;
    EXPECT_EQ(d.server->stop(), 0) << "Scale " << c.value;
  }
}

TEST(CePresenter, WithoutAPresenterThereIsNoPresentedScreen) {
  CeDeviceRoot root;
  // A server started without "--display sdl", so no presenter runs.
  CeServer server;
  const CeChildResult shot = command({"screenshot", root.path(), root.host("p.png"), "--presented"});
  EXPECT_EQ(shot.status, 1);
  EXPECT_NE(shot.output.find("no presenter"), std::string::npos) << shot.output;
  // Without a presenter, pushing a host key does not give 0; it gives the result 50.
  EXPECT_EQ(CeHostEvents(root.path()).push(CeHostEventKind::KeyDown, SDLK_5), 50u);
}

TEST(CePresenter, WithoutADisplaySdlsErrorEndsTheServer) {
  CeDeviceRoot root;
  const std::string driver = "no-such-driver";
  setenv("SDL_VIDEODRIVER", driver.c_str(), 1);
  // The same error must end the server both when it runs in the foreground and when it does not.
  for (const bool foreground : {true, false}) {
    std::vector<std::string> args{"serve", root.path(), "--display", "sdl"};
    if (foreground) args.push_back("--foreground");
    const CeChildResult serve = command(args);
    EXPECT_EQ(serve.status, 1) << serve.output;
    // rfind with position 0 only matches at the start, so this checks that the output begins with
    // the prefix.
    EXPECT_EQ(serve.output.rfind("cedevice serve: ", 0), 0u) << serve.output;
    EXPECT_NE(serve.output.find(driver), std::string::npos) << serve.output;
  }
  // Command lines that cannot be parsed give status 2: an unknown display, a missing display
  // value, and a repeated flag.
  EXPECT_EQ(command({"serve", root.path(), "--display", "x11sdl"}).status, 2);
  EXPECT_EQ(command({"serve", root.path(), "--display"}).status, 2);
  EXPECT_EQ(command({"serve", root.path(), "--foreground", "--foreground"}).status, 2);
}

// Builds one probe log line in its exact form. For example, ("WM_KEYUP", '5', kUp) gives "A
// WM_KEYUP 0x00000035 0xC0000001".
std::string messageLine(const char* message, uint32_t wParam, uint32_t lParam) {
  char text[64];
  std::snprintf(text, sizeof text, "A %s 0x%08X 0x%08X", message, wParam, lParam);
  return text;
}

TEST(CePresenter, HostKeysAndMouseReachTheForegroundProbe) {
  Device d("dummy");
  CePeer a({"Probe", "A", "log", d.log});
  ASSERT_NE(a.hwnd, nullptr);
  CeHostEvents host(d.root.path());
  // Starting the probe makes it active and focused, so the log begins with these two lines.
  std::vector<std::string> expected{messageLine("WM_ACTIVATE", WA_ACTIVE, 0),
                                    messageLine("WM_SETFOCUS", 0, 0)};
  // Key lParams hold a repeat count of 1 in the low word. Bit 30 marks a key that was already down
  // and bit 31 marks release, so kRepeat is 0x40000001 and kUp is 0xC0000001.
  constexpr uint32_t kDown = 1, kRepeat = 1 | 1u << 30, kUp = 1 | 3u << 30;

  // Host keys with modifiers are mapped to device virtual keys. For example, Shift+8 and keypad *
  // both give VK_F8, Shift+3 and keypad # give VK_F9, Backspace gives VK_ESCAPE, and the keypad
  // digits with or without NumLock give plain digits.
  const struct {
    SDL_Keycode key;
    uint16_t modifiers;
    uint32_t vk;
  } keys[] = {
      {SDLK_a, 0, 'A'},
      {SDLK_z, KMOD_LSHIFT, 'Z'},
      {SDLK_0, 0, '0'},
      {SDLK_9, 0, '9'},
      {SDLK_KP_0, 0, '0'},
      {SDLK_KP_7, KMOD_NUM, '7'},
      {SDLK_3, 0, '3'},
      {SDLK_8, KMOD_LSHIFT, VK_F8},
      {SDLK_3, KMOD_RSHIFT, VK_F9},
      {SDLK_KP_MULTIPLY, 0, VK_F8},
      {SDLK_KP_HASH, 0, VK_F9},
      {SDLK_UP, 0, VK_UP},
      {SDLK_DOWN, 0, VK_DOWN},
      {SDLK_LEFT, 0, VK_LEFT},
      {SDLK_RIGHT, 0, VK_RIGHT},
      {SDLK_RETURN, 0, VK_RETURN},
      {SDLK_KP_ENTER, 0, VK_RETURN},
      {SDLK_BACKSPACE, 0, VK_ESCAPE},
      {SDLK_ESCAPE, 0, VK_ESCAPE},
      {SDLK_F1, 0, VK_F1},
      {SDLK_F2, 0, VK_F2},
      {SDLK_F3, 0, VK_F3},
  };
  // Each key must be accepted on both down and up. The loop then waits for the probe's keyup line
  // before pushing the next key, which keeps the log in push order.
  for (const auto& k : keys) {
    const uint32_t code = static_cast<uint32_t>(k.key);
    ASSERT_EQ(host.push(CeHostEventKind::KeyDown, code, k.modifiers), 0u) << k.key;
    ASSERT_EQ(host.push(CeHostEventKind::KeyUp, code, k.modifiers), 0u) << k.key;
    char keyup[16];
    // The virtual key is shown as two hex digits. 'A' gives "keyup 0x41" and VK_F8 gives "keyup
    // 0x77".
    std::snprintf(keyup, sizeof keyup, "keyup 0x%02X", k.vk);
    ASSERT_EQ(a.line(), keyup) << "host key " << k.key << " modifiers " << k.modifiers;
    expected.push_back(messageLine("WM_KEYDOWN", k.vk, kDown));
    expected.push_back(messageLine("WM_KEYUP", k.vk, kUp));
  }

  // No device key: nothing. Repeats set bit 30. A key goes up as it went
  // down, though Shift was let go first.
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_F12), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyUp, SDLK_F12), 0u);
  // Only the first down has bit 30 clear; the two pushes flagged as repeats log kRepeat.
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_5), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_5, 0, true), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_5, 0, true), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyUp, SDLK_5), 0u);
  ASSERT_EQ(a.line(), "keyup 0x35");
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_8, KMOD_LSHIFT), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyUp, SDLK_8), 0u);
  // 0x77 is VK_F8, not '8' (0x38), even though the release came without Shift.
  ASSERT_EQ(a.line(), "keyup 0x77");
  for (const uint32_t lParam : {kDown, kRepeat, kRepeat})
    expected.push_back(messageLine("WM_KEYDOWN", '5', lParam));
  expected.push_back(messageLine("WM_KEYUP", '5', kUp));
  expected.push_back(messageLine("WM_KEYDOWN", VK_F8, kDown));
  expected.push_back(messageLine("WM_KEYUP", VK_F8, kUp));

  // A drag at window pixels, Scale 2: screen (30, 50) to (40, 60), client
  // y 26 less. Moves without the left button and other buttons are no input.
  ASSERT_EQ(host.push(CeHostEventKind::Motion, 0, 0, false, 10, 100), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::ButtonDown, SDL_BUTTON_RIGHT, 0, false, 10, 100), 0u);
  // The window pixel (61, 101) halves to screen (30, 50) by integer division. Subtracting 26 from
  // y gives client (30, 24), logged as 30 | 24 << 16.
  ASSERT_EQ(host.push(CeHostEventKind::ButtonDown, SDL_BUTTON_LEFT, 0, false, 61, 101), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::Motion, SDL_BUTTON_LMASK, 0, false, 80, 120), 0u);
  // (81, 121) maps to (40, 60) on the screen, the same point as the preceding motion at (80, 120).
  // So the move and the release both log client (40, 34).
  ASSERT_EQ(host.push(CeHostEventKind::ButtonUp, SDL_BUTTON_LEFT, 0, false, 81, 121), 0u);
  ASSERT_EQ(a.line(), "buttonup 40 34");
  // Only the press carries MK_LBUTTON in wParam; the move and the release log 0.
  expected.push_back(messageLine("WM_LBUTTONDOWN", MK_LBUTTON, 30 | 24 << 16));
  expected.push_back(messageLine("WM_MOUSEMOVE", 0, 40 | 34 << 16));
  expected.push_back(messageLine("WM_LBUTTONUP", 0, 40 | 34 << 16));

  // Home twice: the desktop covers the probe, then it is active again.
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_HOME), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyUp, SDLK_HOME), 0u);
  ASSERT_EQ(host.push(CeHostEventKind::KeyDown, SDLK_HOME), 0u);
  expected.push_back(messageLine("WM_ACTIVATE", WA_INACTIVE, 0));
  expected.push_back(messageLine("WM_KILLFOCUS", 0, 0));
  expected.push_back(messageLine("WM_ACTIVATE", WA_ACTIVE, 0));
  expected.push_back(messageLine("WM_SETFOCUS", 0, 0));
  // An event kind outside the enum is refused with the result 87 instead of 0.
  EXPECT_EQ(host.push(static_cast<CeHostEventKind>(99), 0), 87u);

  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
  std::vector<std::string> actual;
  // Drops WM_CHAR, WM_CLOSE and WM_DESTROY lines, so only key, mouse, activation and focus
  // messages are compared.
  for (const std::string& line : d.lines())
    if (line.find(" WM_CHAR ") == std::string::npos && line.find(" WM_CLOSE ") == std::string::npos &&
        line.find(" WM_DESTROY ") == std::string::npos)
      actual.push_back(line);
  // Walks to the end of the longer list, filling the shorter one with "(end)". FAIL returns from
  // the test, so only the first mismatching line is reported, with the whole log attached.
  for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
    const std::string want = i < expected.size() ? expected[i] : "(end)";
    const std::string got = i < actual.size() ? actual[i] : "(end)";
    if (want != got) {
      std::ostringstream whole;
      for (const std::string& l : d.lines()) whole << l << "\n";
      FAIL() << "probe log line " << i + 1 << " (without WM_CHAR): expected [" << want << "], got [" << got
             << "]\nwhole log:\n"
             << whole.str();
    }
  }
  EXPECT_EQ(d.server->stop(), 0);
}

TEST(CePresenter, ClosingTheWindowStopsTheDevice) {
  Device d("dummy");
  // A Quit event, as the window's close would send, must end the server with status 0 and leave a
  // "stop" line in device.log.
  CeHostEvents(d.root.path()).push(CeHostEventKind::Quit, 0);
  EXPECT_EQ(d.server->awaitExit(), 0);
  const std::vector<std::string> log = vsCeTest_deviceLog("device.log");
  EXPECT_NE(std::find(log.begin(), log.end(), "stop"), log.end());
}

#if VS_PRESENTER_X11
TEST(CePresenterX11, XvfbShowsTheSamePicture) {
  // xvfb-run -a picks a free server number. Its 640x800 screen holds the 480x640 presented window
  // of a 240x320 device at scale 2.
  Device d("x11", "", {VS_XVFB_RUN, "-a", "-s", "-screen 0 640x800x24"});
  expectTwoWindowsPresented(d);
  EXPECT_EQ(d.server->stop(), 0);
}
#endif

}  // namespace
