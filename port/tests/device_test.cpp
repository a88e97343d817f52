// The device functions on a device of their own: key tables, platform
// requests (with exactly sized URLs, so a read past one is caught), alert
// beeps, the backlight flash and vibration as the device server logs them,
// and the platform request carried out through the question box.
//
// Vibration runs on the sound layer's manual clock, so its timers fire when
// the test moves the clock; the flash thread runs in real time and the test
// waits for the server's log lines.
#include "port/device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/device/init.h"
#include "ce/ipc/connection.h"
#include "ce/mm/mmclock.h"
#include "ce/mm/mmconfig.h"
#include "ce/proc/process.h"
#include "ce/reg/regapi.h"
#include "ce/shell/power.h"
#include "ce/shell/vibrate.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "port/support/tracefile.h"

namespace {

// Milliseconds for every wait on log lines and for the device tool's --timeout.
constexpr DWORD kWaitMs = 20000;

// A pixel of each task-bar indicator, shown and not.
constexpr const char* kBacklightShown = "232,13=FFFF00";
// Each pair names the same pixel, once lit and once not, for the device tool's --pixel wait.
constexpr const char* kNoBacklight = "232,13=000080";
constexpr const char* kVibrationShown = "220,13=FF00FF";
constexpr const char* kNoVibration = "220,13=000080";
constexpr const char* kCallShown = "208,13=00FF00";
constexpr const char* kNoCall = "208,13=000080";

std::string root() { return getenv("CE_ROOT"); }

// Runs the cedevice helper with args after its path; the tests treat status 0 as success.
int cedevice(const std::vector<std::string>& args) {
  std::vector<std::string> argv{vsCeTest_bin("cedevice")};
  argv.insert(argv.end(), args.begin(), args.end());
  return vsCeTest_run(argv).status;
}

size_t count(const std::vector<std::string>& lines, const std::string& line) {
  return static_cast<size_t>(std::count(lines.begin(), lines.end(), line));
}

// Waits until the log holds `times` lines equal to `line` (true), or the
// time-out passes.
bool awaitLines(const std::string& file, const std::string& line, size_t times) {
  // Polls every 10 ms, up to 2000 polls for 20000 ms; time spent reading the log is not counted.
  for (DWORD waited = 0; waited < kWaitMs; waited += 10) {
    if (count(vsCeTest_deviceLog(file), line) >= times) return true;
    Sleep(10);
  }
  return false;
}

// A URL in a heap block of exactly its units.
std::unique_ptr<uint16_t[]> units(const std::u16string& text) {
  // No terminator and no spare unit, so a read past the length leaves the block; an empty URL
  // still gets one unit.
  auto block = std::make_unique<uint16_t[]>(text.size() == 0 ? 1 : text.size());
  std::copy(text.begin(), text.end(), block.get());
  return block;
}

int32_t request(const std::u16string& url) {
  const auto block = units(url);
  return JkPlatformRequest(block.get(), static_cast<int32_t>(url.size()));
}

TEST(PortDevice, KeyTables) {
  // One extra slot holding 0xEE shows that the call writes exactly kCommandKeyTableSize entries
  // and no more.
  uint32_t commands[kCommandKeyTableSize + 1];
  std::fill(std::begin(commands), std::end(commands), 0xEEu);
  JkDeviceGetCommandKeyTable(commands);
  EXPECT_EQ(std::vector<uint32_t>(commands, commands + kCommandKeyTableSize + 1),
            (std::vector<uint32_t>{21, 21, 21, 21, 22, 22, 22, 0xEE}));
  uint32_t actions[kGameActionTableSize + 1];
  std::fill(std::begin(actions), std::end(actions), 0xEEu);
  JkDeviceGetGameActionTable(actions);
  EXPECT_EQ(std::vector<uint32_t>(actions, actions + kGameActionTableSize + 1),
            (std::vector<uint32_t>{0, 9, 10, 11, 12, 0, 0, 0, 0, 0, 0, 0, 2, 1, 5, 6, 8, 0xEE}));
  // A null table must return without writing.
  JkDeviceGetCommandKeyTable(nullptr);
  JkDeviceGetGameActionTable(nullptr);
}

TEST(PortDevice, PlatformRequestsByScheme) {
  std::u16string longest = u"http://";
  longest.resize(256, u'a');
  struct Case {
    const char* name;
    std::u16string url;
    int32_t result;
  } const cases[] = {
      {"web page", u"http://example.com/", 2},
      {"call", u"tel:5551234", 2},
      {"tel: and three units", u"tel:123", 2},
      {"just the call scheme", u"tel:", 2},
      {"shorter than http://", u"http:/", 0},
      {"https", u"https://example.com/", 0},
      {"schemes compare with their letter case", u"HTTP://example.com/", 0},
      {"mailto", u"mailto:a@b", 0},
      {"256 units", longest, 2},
      {"257 units", longest + u"a", 0},
      {"no units", u"", 0},
  };
  for (const Case& c : cases) EXPECT_EQ(request(c.url), c.result) << c.name;
  // A null URL clears the pending request and answers 1; a negative length is refused, and nothing
  // is pending afterward.
  EXPECT_EQ(JkPlatformRequest(nullptr, 0), 1) << "null clears";
  const auto url = units(u"tel:1");
  EXPECT_EQ(JkPlatformRequest(url.get(), -1), 0);
  EXPECT_EQ(JkDevicePerformPlatformRequest(), 0) << "nothing pending after the clear";
}

// A device with the test process as its program: a server, the null sound
// back end on the manual clock, and the programs linked.
struct Device {
  CeDeviceRoot root;
  CeServer server;
  // The manual clock makes vibration timers fire only on vsCeMm_advance, not in real time.
  Device() {
    vsCeProc_start();
    VsCeMmConfig config;
    config.backend = "null";
    vsCeMm_configure(config);
    vsCeMm_useManualClock();
  }
  ~Device() {
    vsCeMm_shutdown();
    vsCeIpc_disconnect();
  }
  std::vector<std::string> log() const { return vsCeTest_deviceLog("device.log"); }
};

TEST(PortDevice, AlertsBeepWithTheirSound) {
  Device d;
  struct Case {
    int32_t type;
    int32_t result;
    const char* line;  // null: no beep
  } const cases[] = {
      {0, 1, "beep 0x00"}, {1, 1, "beep 0x20"}, {2, 1, "beep 0x10"}, {3, 1, "beep 0x40"},
      {4, 1, "beep 0x30"}, {5, 0, nullptr},     {-1, 0, nullptr},
  };
  for (const Case& c : cases) {
    // Only lines added by this alert are compared; types 0 to 4 beep and answer 1, while 5 and -1
    // answer 0 with no beep.
    const size_t before = vsCeTest_deviceLog("device.log").size();
    EXPECT_EQ(JkDevicePlayAlertSound(c.type), c.result) << "alert " << c.type;
    const std::vector<std::string> log = d.log();
    std::vector<std::string> added;
    for (size_t i = before; i < log.size(); ++i)
      if (log[i].rfind("beep ", 0) == 0) added.push_back(log[i]);
    EXPECT_EQ(added, c.line == nullptr ? std::vector<std::string>{} : std::vector<std::string>{c.line})
        << "alert " << c.type;
  }
}

TEST(PortDevice, VibrationEndsByItsTimerAndARestartKeepsIt) {
  Device d;
  EXPECT_EQ(JkDeviceStartVibration(200), 1);
  EXPECT_EQ(count(d.log(), "vibrate on"), 1u);
  vsCeMm_advance(150);
  EXPECT_EQ(count(d.log(), "vibrate off"), 0u) << "still on before its time";
  // 150 + 100 = 250 ms passes the 200 ms timer.
  vsCeMm_advance(100);
  EXPECT_EQ(count(d.log(), "vibrate off"), 1u) << "off after 200 ms";

  EXPECT_EQ(JkDeviceStartVibration(150), 1);
  vsCeMm_advance(100);
  EXPECT_EQ(JkDeviceStartVibration(60000), 1) << "a restart while it runs";
  // 200 ms after the 150 ms start, the first timer would have fired; no new "off" shows it was
  // replaced.
  vsCeMm_advance(100);
  EXPECT_EQ(count(d.log(), "vibrate off"), 1u) << "the first timer does not cut the second short";
  EXPECT_EQ(JkDeviceStopVibration(), 1);
  EXPECT_EQ(JkDeviceStartVibration(0), 1) << "no duration stops it at once";
  EXPECT_EQ(count(d.log(), "vibrate off"), 2u);
  // A full 60000 ms shows no timer survived the stop.
  vsCeMm_advance(60000);
  EXPECT_EQ(count(d.log(), "vibrate off"), 2u) << "its timer went with it";
  EXPECT_EQ(count(d.log(), "vibrate on"), 2u);
}

// The trace file of the root as ASCII lines ('?' for other units).
std::vector<std::string> traceLines(const CeDeviceRoot& root) {
  // The flush closes and re-opens the file, so everything written so far is on disk.
  TraceFlush();
  std::ifstream in(root.host("Program Files/Vostel/device.trace.txt"), std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), {});
  // Starts with one empty line, so text ending in '\n' leaves a trailing "" in the result.
  std::vector<std::string> lines(1);
  for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
    const unsigned unit = static_cast<unsigned char>(bytes[i]) | static_cast<unsigned char>(bytes[i + 1])
                                                                     << 8;
    if (unit == '\n')
      lines.emplace_back();
    else
      lines.back().push_back(unit < 0x80 ? static_cast<char>(unit) : '?');
  }
  return lines;
}

TEST(PortDevice, VibrationAndOutputWriteTheirTraceLines) {
  Device d;
  HKEY key;
  ASSERT_EQ(RegOpenKeyExW(HKEY_CURRENT_USER, u"Software\\Vostel", 0, KEY_ALL_ACCESS, &key), ERROR_SUCCESS);
  const DWORD on = 1;
  ASSERT_EQ(RegSetValueExW(key, u"TraceLog", 0, REG_DWORD, reinterpret_cast<const BYTE*>(&on), 4),
            ERROR_SUCCESS);
  RegCloseKey(key);
  ASSERT_EQ(TraceLogOpen(u"device.trace.txt"), 1);
  EXPECT_EQ(JkDeviceStartVibration(100), 1);
  vsCeMm_advance(100);
  // Iterating the literal includes its terminating 0, which is put as '\n'; é is non-ASCII and
  // reads back as '?'.
  for (char16_t unit : u"out \u00E9") EXPECT_EQ(JkDebugPutChar(unit == 0 ? '\n' : unit), 0);
  EXPECT_EQ(JkConsolePutChar(0x10000 | 'x'), 0) << "the low 16 bits";
  EXPECT_EQ(JkConsolePutChar('\n'), 0);
  std::vector<std::string> lines = traceLines(d.root);
  TraceClose();
  // The timer's id is the layer's to choose.
  ASSERT_GE(lines.size(), 2u);
  // The id varies, so any nonzero id is rewritten to N before comparing.
  if (lines[1].rfind("m_ViberationTimerID = ", 0) == 0 && lines[1] != "m_ViberationTimerID = 0")
    lines[1] = "m_ViberationTimerID = N";
  EXPECT_EQ(lines,
            (std::vector<std::string>{"JkDeviceStartVibration: duruation=100", "m_ViberationTimerID = N",
                                      "VibrationTimerCallBack()", "timerKillEvent==0", "out ?", "x", ""}));
}

TEST(PortDevice, BacklightFlashesAndStops) {
  Device d;
  EXPECT_EQ(JkDeviceStartBacklightFlash(999), 1) << "no thread yet: only the count";
  JkDeviceTerminateBacklight();  // without a thread: its error line only
  JkDeviceInitializeBacklight();
  JkDeviceInitializeBacklight();  // a second start changes nothing
  // A negative duration is refused.
  EXPECT_EQ(JkDeviceStartBacklightFlash(-1), 0);
  EXPECT_EQ(JkDeviceStartBacklightFlash(100), 1);
  JkDeviceTerminateBacklight();
  // Terminating right after a 100 ms start leaves no flash logged.
  EXPECT_EQ(count(d.log(), "backlight on"), 0u) << "100 ms: no whole flash";
  JkDeviceInitializeBacklight();
  EXPECT_EQ(JkDeviceStartBacklightFlash(999), 1);
  // 999 ms gives three on/off pairs; the test waits for the third "off" in real time.
  ASSERT_TRUE(awaitLines("device.log", "backlight off", 3));
  EXPECT_EQ(count(d.log(), "backlight on"), 3u) << "999 ms: three flashes";

  EXPECT_EQ(JkDeviceStartBacklightFlash(60000), 1);
  ASSERT_TRUE(awaitLines("device.log", "backlight on", 4));
  EXPECT_EQ(JkDeviceStopBacklightFlash(), 1);
  // The stop ends the 60000 ms flash long before its time.
  ASSERT_TRUE(awaitLines("device.log", "backlight off", 4)) << "a stop ends a long flash";
  JkDeviceTerminateBacklight();
  EXPECT_LE(count(d.log(), "backlight on"), 5u) << "stopped within a step";
  // Equal counts mean the flash always finishes with the light off.
  EXPECT_EQ(count(d.log(), "backlight on"), count(d.log(), "backlight off"));
}

TEST(PortDevice, RequirementsEndWithTheProcess) {
  Device d;
  // Two requirements on one device; releasing the second twice fails the second time.
  HANDLE held = SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0);
  ASSERT_NE(held, nullptr);
  HANDLE second = SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0);
  EXPECT_EQ(ReleasePowerRequirement(second), ERROR_SUCCESS);
  EXPECT_EQ(ReleasePowerRequirement(second), ERROR_INVALID_HANDLE) << "released once";
  EXPECT_EQ(SetPowerRequirement(u"BKL1:", static_cast<CEDEVICE_POWER_STATE>(5), POWER_NAME, nullptr, 0),
            nullptr)
      << "no such power state";
  EXPECT_EQ(SetPowerRequirement(u"", D0, POWER_NAME, nullptr, 0), nullptr) << "no device";
  EXPECT_EQ(Vibrate(0, nullptr, TRUE, INFINITE), S_OK);
  // Two held requirements still log a single "on".
  EXPECT_EQ(count(d.log(), "backlight on"), 1u) << "counted: one on for two requirements";
  CeChildResult state = vsCeTest_run({vsCeTest_bin("cedevice"), "state", root()});
  EXPECT_EQ(state.status, 0);
  EXPECT_EQ(state.output, "backlight 1\nvibration on\ncall off\nforeground -\n");
  EXPECT_EQ(cedevice({"wait", root(), "--pixel", kBacklightShown, "--pixel", kVibrationShown, "--pixel",
                      kNoCall, "--timeout", std::to_string(kWaitMs)}),
            0)
      << "the task bar shows the backlight and the vibrator";
  // Dropping the connection ends this process's requirements and vibration on the server side.
  vsCeIpc_disconnect();
  ASSERT_TRUE(awaitLines("device.log", "vibrate off", 1));
  EXPECT_EQ(count(d.log(), "backlight off"), 1u) << "the process's requirement ended with it";
  state = vsCeTest_run({vsCeTest_bin("cedevice"), "state", root()});
  EXPECT_EQ(state.output, "backlight 0\nvibration off\ncall off\nforeground -\n");
  EXPECT_EQ(cedevice({"wait", root(), "--pixel", kNoBacklight, "--pixel", kNoVibration, "--timeout",
                      std::to_string(kWaitMs)}),
            0)
      << "and no longer";
}

// Answers the question box with a key from a helper thread.
struct Answer {
  // key is the key to press; failed is set if either tool run fails.
  std::string key;
  bool failed = false;
};

DWORD answer(LPVOID arg) {
  auto* a = static_cast<Answer*>(arg);
  // Waits for the foreground question box, then presses the key.
  if (cedevice({"wait", root(), "--foreground", "--class", "Dialog", "--title", "Application request",
                "--timeout", std::to_string(kWaitMs)}) != 0 ||
      cedevice({"key", root(), a->key}) != 0)
    a->failed = true;
  return 0;
}

int32_t performAnswered(const std::string& key) {
  Answer a{key};
  HANDLE helper = CreateThread(nullptr, 0, answer, &a, 0, nullptr);
  // Blocks until the box is answered, which is why the key comes from another thread.
  const int32_t result = JkDevicePerformPlatformRequest();
  // Waits up to kWaitMs for the helper, so its result in a is read after its runs.
  WaitForSingleObject(helper, kWaitMs);
  CloseHandle(helper);
  EXPECT_FALSE(a.failed) << "the box was answered with " << key;
  return result;
}

TEST(PortDevice, PendingRequestsAreCarriedOutWhenConfirmed) {
  Device d;
  ASSERT_EQ(vsCeDevice_link(root(), vsCeTest_bin("cedevice"), {}), 0);
  HKEY key;
  ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Browser", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr,
                            &key, nullptr),
            ERROR_SUCCESS);
  const std::u16string echo = u"/bin/echo";
  // Byte size includes the terminator: (9 + 1) × 2 = 20 bytes for "/bin/echo".
  ASSERT_EQ(RegSetValueExW(key, u"HostCommand", 0, REG_SZ, reinterpret_cast<const BYTE*>(echo.c_str()),
                           static_cast<DWORD>((echo.size() + 1) * 2)),
            ERROR_SUCCESS);
  RegCloseKey(key);

  ASSERT_EQ(request(u"tel:5550000"), 2);
  ASSERT_EQ(request(u"tel:5551234"), 2) << "the second replaces the first";
  // "soft1" confirms, and only the later number is called.
  EXPECT_EQ(performAnswered("soft1"), 1);
  EXPECT_EQ(count(d.log(), "call 5551234"), 1u);
  EXPECT_EQ(cedevice({"wait", root(), "--pixel", kCallShown, "--timeout", std::to_string(kWaitMs)}), 0)
      << "the call shows on the task bar";
  EXPECT_EQ(cedevice({"wait", root(), "--pixel", kNoCall, "--timeout", std::to_string(kWaitMs)}), 0)
      << "for 3 seconds";
  EXPECT_EQ(count(d.log(), "call 5550000"), 0u);
  // The confirmed request is used up.
  EXPECT_EQ(JkDevicePerformPlatformRequest(), 0) << "carried out once";

  ASSERT_EQ(request(u"tel:5559999"), 2);
  // "soft2" refuses: the answer is 0 and no call is made.
  EXPECT_EQ(performAnswered("soft2"), 0) << "refused";
  EXPECT_EQ(count(d.log(), "call 5559999"), 0u);

  ASSERT_EQ(request(u"http://example.com/page?a=1"), 2);
  EXPECT_EQ(performAnswered("soft1"), 1);
  EXPECT_TRUE(awaitLines("debug.log", "browse http://example.com/page?a=1", 1)) << "the browser got the URL";
  // With echo as the host command, the URL it got as its argument shows up as a line of debug.log.
  bool hostGotIt = awaitLines("debug.log", "http://example.com/page?a=1", 1);
  EXPECT_TRUE(hostGotIt) << "the host command got the URL as its argument";
}

}  // namespace
