// Activation, focus and z-order across processes: cepeer probes share one
// message log, which is compared whole with a golden log (window handles
// replaced by the probes' tags). Every step waits for a printed line or for
// `cedevice wait --foreground`, which holds once the server's activation
// changes are done; nothing sleeps.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ce/proc/process.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/window.h"

namespace {

constexpr UINT kShow = WM_USER + 20;
constexpr UINT kActivate = WM_USER + 21;
constexpr UINT kEnable = WM_USER + 22;
constexpr UINT kMove = WM_USER + 23;
constexpr UINT kHang = WM_USER + 24;

std::string hex(HWND hwnd) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
  return text;
}

WPARAM param(HWND hwnd) { return reinterpret_cast<WPARAM>(hwnd); }

size_t countLines(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// A device with its server, the probes' shared log and the case's cedevice
// commands.
struct Device {
  CeDeviceRoot root;
  CeServer server;
  std::string log = root.host("probes.log");
  std::map<std::string, std::string> names;  // "0x0001000C" -> "B"
  CeCommands commands;

  Device() { vsCeProc_start(); }
  ~Device() {
    const CeChildResult end = commands.finish();
    EXPECT_EQ(end.status, 0) << end.output;
    EXPECT_EQ(end.output, "") << "every answer was read";
  }

  int command(const std::vector<std::string>& args) { return commands.run(args).status; }

  // A probe of class Probe titled (and tagged) `title`.
  CePeer probe(const std::string& title, std::vector<std::string> options = {}) {
    std::vector<std::string> words{"Probe", title, "log", log};
    words.insert(words.end(), options.begin(), options.end());
    CePeer peer(words);
    EXPECT_NE(peer.hwnd, nullptr) << title;
    names[hex(peer.hwnd)] = title;
    for (const std::string& line : peer.before)
      if (line.rfind("owned ", 0) == 0)
        names[line.substr(6)] = title + "2";
    return peer;
  }

  // Waits until the window titled `title` is foreground and every change is done.
  void settle(const std::string& title) {
    ASSERT_EQ(command({"wait", root.path(), "--foreground", "--title", title}), 0) << "foreground " << title;
  }

  // The log with handles replaced by tags.
  std::vector<std::string> lines() {
    std::ifstream in(log);
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
      for (const auto& [value, name] : names)
        for (size_t at; (at = line.find(value)) != std::string::npos;)
          line.replace(at, value.size(), name);
      out.push_back(line);
    }
    return out;
  }

  // Compares the log whole with golden/NAME, naming the first difference.
  void expectGolden(const std::string& name) {
    std::ifstream in(std::string(VS_GOLDEN_DIR) + "/" + name);
    ASSERT_TRUE(in) << "no golden " << name;
    std::vector<std::string> expected;
    for (std::string line; std::getline(in, line);)
      expected.push_back(line);
    const std::vector<std::string> actual = lines();
    for (size_t i = 0; i < std::max(expected.size(), actual.size()); ++i) {
      const std::string want = i < expected.size() ? expected[i] : "(end)";
      const std::string got = i < actual.size() ? actual[i] : "(end)";
      if (want != got) {
        std::ostringstream whole;
        for (const std::string& l : actual)
          whole << l << "\n";
        FAIL() << name << " line " << i + 1 << ": expected [" << want << "], got [" << got << "]\nwhole log:\n"
               << whole.str();
      }
    }
  }
};

void post(HWND to, UINT message, WPARAM wParam, LPARAM lParam) { ASSERT_TRUE(PostMessageW(to, message, wParam, lParam)); }

TEST(CeActivation, ShowHideActivateAcrossTwoProcesses) {
  Device d;
  CePeer a = d.probe("A");
  d.settle("A");
  CePeer b = d.probe("B");
  d.settle("B");
  post(b.hwnd, kShow, 0, SW_HIDE);  // the foreground window hides: A follows
  EXPECT_EQ(b.line(), "show 1");
  d.settle("A");
  post(a.hwnd, kActivate, param(b.hwnd) | 1, 0);  // a hidden window, by an odd handle
  EXPECT_EQ(a.line(), "activate 1");
  d.settle("B");
  post(a.hwnd, kShow, 0, SW_HIDE);  // not foreground: nothing
  EXPECT_EQ(a.line(), "show 1");
  post(a.hwnd, kShow, 0, SW_SHOWNA);
  EXPECT_EQ(a.line(), "show 0");
  post(b.hwnd, kShow, 0, SW_SHOW);  // already foreground: nothing
  EXPECT_EQ(b.line(), "show 0");
  d.settle("B");
  // Home covers everything (foreground none); Home again re-activates B.
  ASSERT_EQ(d.command({"key", d.root.path(), "home"}), 0);
  ASSERT_EQ(d.command({"key", d.root.path(), "home"}), 0);
  d.settle("B");
  // A press on B, uncovered by A, activates it with WA_CLICKACTIVE.
  post(a.hwnd, kMove, 0 | 26 << 16, 240 | 100 << 16);
  EXPECT_EQ(a.line(), "move 1");
  ASSERT_TRUE(SetForegroundWindow(a.hwnd));
  d.settle("A");
  ASSERT_EQ(d.command({"pointer", d.root.path(), "10", "250"}), 0);
  EXPECT_EQ(b.line(), "buttonup 10 224");
  d.settle("B");
  post(a.hwnd, kShow, param(b.hwnd), SW_HIDE);  // B's own thread hides it
  EXPECT_EQ(a.line(), "show 1");
  d.settle("A");
  d.expectGolden("activation_two_processes.log");

  const std::vector<std::string> device = vsCeTest_deviceLog("device.log");
  EXPECT_EQ(countLines(device, "foreground " + hex(a.hwnd) + " -> " + hex(b.hwnd) + " (create)"), 1u);
  EXPECT_EQ(countLines(device, "foreground " + hex(b.hwnd) + " -> " + hex(a.hwnd) + " (hide)"), 2u);
  EXPECT_EQ(countLines(device, "foreground " + hex(a.hwnd) + " -> " + hex(b.hwnd) + " (activate)"), 1u);
  EXPECT_EQ(countLines(device, "foreground " + hex(b.hwnd) + " -> none (home)"), 1u);
  EXPECT_EQ(countLines(device, "foreground none -> " + hex(b.hwnd) + " (home)"), 1u);
  EXPECT_EQ(countLines(device, "foreground " + hex(a.hwnd) + " -> " + hex(b.hwnd) + " (press)"), 1u);
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

TEST(CeActivation, OwnedWindowsOneThreadAndDisabledOwners) {
  Device d;
  // A and its owned A2 in one thread: A2's creation is one exchange of four messages.
  CePeer a = d.probe("A", {"owned"});
  d.settle("A2");
  const HWND a2 = reinterpret_cast<HWND>(std::strtoul(a.before.at(0).c_str() + 6, nullptr, 16));
  CePeer b = d.probe("B");
  d.settle("B");
  // Activating A raises A2 with it, above B: when A hides, A2 (topmost) follows.
  post(b.hwnd, kActivate, param(a.hwnd), 0);
  EXPECT_EQ(b.line(), "activate 1");
  d.settle("A");
  post(a.hwnd, kShow, 0, SW_HIDE);
  EXPECT_EQ(a.line(), "show 1");
  d.settle("A2");
  // A disabled owner passes activation to its topmost enabled owned window.
  post(b.hwnd, kActivate, 0, 0);
  EXPECT_EQ(b.line(), "activate 1");
  d.settle("B");
  post(a.hwnd, kEnable, 0, FALSE);
  EXPECT_EQ(a.line(), "enable 0");
  post(b.hwnd, kActivate, param(a.hwnd), 0);
  EXPECT_EQ(b.line(), "activate 1");
  d.settle("A2");
  d.expectGolden("activation_owned.log");
  EXPECT_NE(a2, nullptr);
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  PostMessageW(b.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
  EXPECT_EQ(b.finish(), 0);
}

TEST(CeActivation, AHangingProbeTimesOutAKilledOneDoesNot) {
  Device d;
  CePeer a = d.probe("A");
  CePeer b = d.probe("B");
  d.settle("B");
  post(b.hwnd, kHang, 0, 0);
  EXPECT_EQ(b.line(), "hang 1");
  ASSERT_TRUE(SetForegroundWindow(a.hwnd));
  EXPECT_EQ(b.line(), "hanging");
  d.settle("A");  // after the 2 s time-out
  std::vector<std::string> device = vsCeTest_deviceLog("device.log");
  EXPECT_EQ(countLines(device, "activation timeout pid " + std::to_string(b.child.pid)), 1u);
  const std::vector<std::string> log = d.lines();
  ASSERT_GE(log.size(), 2u);
  EXPECT_EQ(log[log.size() - 2], "A WM_ACTIVATE 0x00000001 B") << "the change went on after the time-out";
  kill(b.child.pid, SIGKILL);
  b.finish();

  // A killed probe ends its exchange at once, without a time-out.
  CePeer c = d.probe("C");
  d.settle("C");
  post(c.hwnd, kHang, 0, 0);
  EXPECT_EQ(c.line(), "hang 1");
  ASSERT_TRUE(SetForegroundWindow(a.hwnd));
  EXPECT_EQ(c.line(), "hanging");
  kill(c.child.pid, SIGKILL);
  c.finish();
  d.settle("A");
  device = vsCeTest_deviceLog("device.log");
  EXPECT_EQ(countLines(device, "activation timeout pid " + std::to_string(c.child.pid)), 0u);
  PostMessageW(a.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(a.finish(), 0);
}

}  // namespace
