// The device functions of the port (see device.h): key tables, alert
// sounds, the backlight flash thread, vibration, platform requests and the
// output characters (x86-64, over the CE layer).
//
// Process-wide blocks, each shared by the VM thread and a thread of its own:
//
//   flash block   thread, auto-reset event, count (flashes left; -1 ends
//                 the thread), stop flag     -- count and flag atomic, the
//                 handles under gFlashLock
//   vibration     the one-shot timer's id (atomic; 0 none)
//   pending       type (-1 none, 1 web page, 2 call), a terminated copy of
//   request       the URL and its length     -- under gRequestLock
//
// The flash thread reads the stop flag at every step, so a stop ends a
// flash within 125 ms; a start clears the flag. A vibration start kills the
// pending timer first, so an earlier timer cannot cut the new one short.
#include "port/device.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "ce/core/event.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/mm/beep.h"
#include "ce/mm/mmtimer.h"
#include "ce/proc/process.h"
#include "ce/res/resource.h"
#include "ce/shell/power.h"
#include "ce/shell/tapi.h"
#include "ce/shell/vibrate.h"
#include "ce/ui/msgbox.h"
#include "port/device_strings.h"
#include "port/support/tracefile.h"
#include "port/trace.h"

namespace {

constexpr uint32_t kLeftSoftKey = 21;
constexpr uint32_t kRightSoftKey = 22;

// Game actions of the key indexes that have one.
struct GameAction {
  int32_t keyIndex;
  uint32_t action;
};
constexpr GameAction kGameActions[] = {
    {1, 9},  {2, 10}, {3, 11}, {4, 12},  // GAME_A..GAME_D on the digits 1-4
    {12, 2},                             // LEFT
    {13, 1},                             // UP
    {14, 5},                             // RIGHT
    {15, 6},                             // DOWN
    {16, 8},                             // FIRE
};

// MessageBeep's sound of each alert type.
constexpr UINT kAlertSounds[] = {0x00, MB_ICONQUESTION, MB_ICONHAND, MB_ICONASTERISK, MB_ICONEXCLAMATION};

constexpr int32_t kFlashPeriodMs = 250;
constexpr DWORD kFlashStepMs = 125;
constexpr DWORD kFlashEndWaitMs = 500;
constexpr UINT kVibrationResolutionMs = 50;
constexpr int32_t kMaxRequestUnits = 256;
constexpr size_t kMaxQuestionUnits = 288;
constexpr int32_t kRequestNone = -1;
constexpr int32_t kRequestPage = 1;
constexpr int32_t kRequestCall = 2;
constexpr char16_t kPageScheme[] = u"http://";
constexpr char16_t kCallScheme[] = u"tel:";
constexpr int32_t kPageSchemeUnits = 7;
constexpr int32_t kCallSchemeUnits = 4;

// The flash block.
std::mutex gFlashLock;
HANDLE gFlashThread = nullptr;  // guarded by gFlashLock
HANDLE gFlashEvent = nullptr;   // guarded by gFlashLock
std::atomic<int32_t> gFlashCount{0};
std::atomic<uint32_t> gFlashStop{0};

std::atomic<UINT> gVibrationTimer{0};

struct PendingPlatformRequest {
  int32_t type = kRequestNone;
  std::u16string url;
};
std::mutex gRequestLock;
PendingPlatformRequest gRequest;  // guarded by gRequestLock

// The thread gets the event as its parameter: the block's lock may be held
// by JkDeviceTerminateBacklight while it waits for the thread.
DWORD lJkBacklightFlashFunc(LPVOID event) {
  TracePrintfA("\n lJkBacklightFlashFunc() : start \n");
  for (;;) {
    WaitForSingleObject(event, INFINITE);
    HANDLE held = nullptr;
    while (gFlashCount.load() > 0 && gFlashStop.load() == 0) {
      if (held != nullptr) {
        // Counted before the backlight goes off: a start that follows the
        // off keeps its whole count.
        gFlashCount.fetch_sub(1);
        TracePrintfA("\n lJkBacklightFlashFunc() : ReleasePowerRequirement \n");
        ReleasePowerRequirement(held);
        held = nullptr;
      } else {
        TracePrintfA("lJkBacklightFlashFunc() : SetPowerRequirement %d\n", gFlashCount.load());
        held = SetPowerRequirement(u"BKL1:", D0, POWER_NAME, nullptr, 0);
      }
      Sleep(kFlashStepMs);
    }
    if (held != nullptr) ReleasePowerRequirement(held);
    if (gFlashCount.load() < 0) break;
  }
  TracePrintfA("\n lJkBacklightFlashFunc() : return \n");
  TracePrintfA("lJkBacklightFlashFunc() end, ThreadID=0x%08X\n", static_cast<unsigned>(GetCurrentThreadId()));
  return 0;
}

void VibrationTimerCallBack(UINT timerId, UINT, DWORD_PTR, DWORD_PTR, DWORD_PTR) {
  TracePrintfA("VibrationTimerCallBack()\n");
  VibrateStop();
  UINT expected = timerId;
  gVibrationTimer.compare_exchange_strong(expected, 0);
  TracePrintfA("timerKillEvent==%d\n", static_cast<int>(timeKillEvent(timerId)));
}

// Ends the vibration's pending timer, if any (never from its own callback:
// the callback clears the id first).
void lKillVibrationTimer() {
  if (const UINT timer = gVibrationTimer.exchange(0); timer != 0) timeKillEvent(timer);
}

bool lBeginsWith(const uint16_t* url, int32_t length, const char16_t* scheme, int32_t schemeUnits) {
  if (length < schemeUnits) return false;
  for (int32_t i = 0; i < schemeUnits; ++i)
    if (url[i] != scheme[i]) return false;
  return true;
}

// The program's string, or empty when it has none.
std::u16string lString(UINT id) {
  WCHAR text[kMaxQuestionUnits + 1];
  const int units = LoadStringW(kProgramInstance, id, text, static_cast<int>(kMaxQuestionUnits + 1));
  return std::u16string(text, units > 0 ? static_cast<size_t>(units) : 0);
}

// Asks the user about the request: the question, "\r\n" and the URL, at
// most 288 units in all.
bool lConfirmed(UINT question, const std::u16string& url) {
  std::u16string text = lString(question) + u"\r\n" + url;
  if (text.size() > kMaxQuestionUnits) text.resize(kMaxQuestionUnits);
  const std::u16string title = lString(EXTAPP_WINDOW_TITLE);
  return MessageBoxW(nullptr, text.c_str(), title.c_str(), MB_OKCANCEL | MB_ICONQUESTION) == IDOK;
}

}  // namespace

int32_t JkConsolePutChar(int32_t unit) {
  TracePutCharW(static_cast<WCHAR>(unit & 0xFFFF));
  return 0;
}

int32_t JkDebugPutChar(int32_t unit) {
  TracePutCharW(static_cast<WCHAR>(unit & 0xFFFF));
  return 0;
}

void JkDebugFlush() { TraceFlush(); }

void JkDeviceGetCommandKeyTable(uint32_t* table) {
  if (table == nullptr) return;
  for (int32_t i = 0; i < kCommandKeyTableSize; ++i) table[i] = i < 4 ? kLeftSoftKey : kRightSoftKey;
}

void JkDeviceGetGameActionTable(uint32_t* table) {
  if (table == nullptr) return;
  for (int32_t i = 0; i < kGameActionTableSize; ++i) table[i] = 0;
  for (const GameAction& row : kGameActions) table[row.keyIndex] = row.action;
}

int32_t JkDevicePlayAlertSound(int32_t type) {
  if (type < 0 || type >= static_cast<int32_t>(sizeof kAlertSounds / sizeof kAlertSounds[0])) return 0;
  return MessageBeep(kAlertSounds[type]) ? 1 : 0;
}

void JkDeviceInitializeBacklight() {
  TracePrintfA("\n JkDeviceInitializeBacklight() \n");
  std::lock_guard<std::mutex> guard(gFlashLock);
  if (gFlashThread != nullptr) {
    TracePrintfA("\n JkDeviceInitializeBacklight() error ( JkDeviceTerminateBacklight is not called )\n");
    return;
  }
  gFlashCount.store(0);
  gFlashStop.store(0);
  gFlashEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  DWORD threadId = 0;
  gFlashThread = gFlashEvent == nullptr
                     ? nullptr
                     : CreateThread(nullptr, 0, lJkBacklightFlashFunc, gFlashEvent, 0, &threadId);
  if (gFlashThread == nullptr) {
    if (gFlashEvent != nullptr) CloseHandle(gFlashEvent);
    gFlashEvent = nullptr;
    TracePrintfA("CreateThread(lJkBacklightFlashFunc) failed\n");
    return;
  }
  TracePrintfA("CreateThread(lJkBacklightFlashFunc), ThreadID=0x%08X\n", static_cast<unsigned>(threadId));
}

void JkDeviceTerminateBacklight() {
  TracePrintfA("\n JkDeviceTerminateBacklight() \n");
  std::lock_guard<std::mutex> guard(gFlashLock);
  if (gFlashThread == nullptr) {
    TracePrintfA("\n JkDeviceTerminateBacklight() error ( lJkBacklightFlashFunc is not called )\n");
    return;
  }
  gFlashCount.store(-1);
  SetEvent(gFlashEvent);
  if (WaitForSingleObject(gFlashThread, kFlashEndWaitMs) == WAIT_TIMEOUT) TerminateThread(gFlashThread, 0);
  CloseHandle(gFlashThread);
  CloseHandle(gFlashEvent);
  gFlashThread = nullptr;
  gFlashEvent = nullptr;
  gFlashCount.store(0);
  gFlashStop.store(0);
}

int32_t JkDeviceStartBacklightFlash(int32_t durationMs) {
  TracePrintfA("JkDeviceStartBacklightFlash() \n");
  if (durationMs < 0) return 0;
  std::lock_guard<std::mutex> guard(gFlashLock);
  gFlashStop.store(0);
  gFlashCount.store(durationMs / kFlashPeriodMs);
  if (gFlashEvent != nullptr) SetEvent(gFlashEvent);
  return 1;
}

int32_t JkDeviceStopBacklightFlash() {
  TracePrintfA("\n JkDeviceStopBacklightFlash() \n");
  gFlashStop.store(1);
  return 1;
}

int32_t JkDeviceStartVibration(int32_t durationMs) {
  TracePrintfA("JkDeviceStartVibration: duruation=%d\n", durationMs);
  lKillVibrationTimer();
  if (durationMs <= 0) {
    VibrateStop();
    return 1;
  }
  VibrateGetDeviceCaps(VDC_AMPLITUDE);
  VibrateGetDeviceCaps(VDC_FREQUENCY);
  Vibrate(0, nullptr, TRUE, INFINITE);
  const UINT timer = timeSetEvent(static_cast<UINT>(durationMs), kVibrationResolutionMs,
                                  VibrationTimerCallBack, 0, TIME_ONESHOT);
  TracePrintfA("m_ViberationTimerID = %d\n", static_cast<int>(timer));
  if (timer == 0) {
    VibrateStop();
    return 1;
  }
  gVibrationTimer.store(timer);
  return 1;
}

int32_t JkDeviceStopVibration() { return 1; }

void JkDeviceNotifyAppInactive() {}

int32_t JkPlatformRequest(const uint16_t* url, int32_t count) {
  if (url == nullptr) {
    std::lock_guard<std::mutex> guard(gRequestLock);
    gRequest = PendingPlatformRequest{};
    return 1;
  }
  if (count < 1 || count > kMaxRequestUnits) return 0;
  int32_t type = kRequestNone;
  if (lBeginsWith(url, count, kPageScheme, kPageSchemeUnits))
    type = kRequestPage;
  else if (lBeginsWith(url, count, kCallScheme, kCallSchemeUnits))
    type = kRequestCall;
  else
    return 0;
  PendingPlatformRequest request;
  try {
    request.url.assign(reinterpret_cast<const char16_t*>(url), static_cast<size_t>(count));
  } catch (const std::bad_alloc&) {
    return 0;
  }
  request.type = type;
  std::lock_guard<std::mutex> guard(gRequestLock);
  gRequest = std::move(request);
  return 2;
}

int32_t JkDevicePerformPlatformRequest() {
  PendingPlatformRequest request;
  {
    std::lock_guard<std::mutex> guard(gRequestLock);
    request = std::move(gRequest);
    gRequest = PendingPlatformRequest{};
  }
  if (request.type == kRequestPage) {
    if (!lConfirmed(IDS_JSC_EXTAPP_CONFIRM_HTTP_MSG, request.url)) return 0;
    std::u16string commandLine = request.url;
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(u"iexplore.exe", commandLine.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                        nullptr, nullptr, nullptr, &process))
      return 0;
    CloseHandle(process.hProcess);
    return 1;
  }
  if (request.type == kRequestCall) {
    if (!lConfirmed(IDS_JSC_EXTAPP_CONFIRM_TEL_MSG, request.url)) return 0;
    const std::u16string number = request.url.substr(kCallSchemeUnits);
    return tapiRequestMakeCall(number.c_str(), nullptr, nullptr, nullptr) == 0 ? 1 : 0;
  }
  return 0;
}
