// Control sub-commands (see control.h).
#include "ce/device/control.h"

#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>
#include <iostream>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/device/keymap.h"
#include "ce/device/screenshot.h"
#include "ce/user/screen.h"
#include "ce/ipc/connection.h"

namespace {

// The time-out a wait uses when no --timeout is given: 10 s.
constexpr uint32_t kDefaultWaitMs = 10000;
// The longest stillness a wait may ask for.
constexpr uint64_t kMaxStillMs = 60000;

// Parses text as a whole number in strtoll base 0, so "12" is decimal, "0x1F" is hex and a leading
// 0 means octal. The empty check is needed because strtoll on "" would leave end at the terminator
// and yield 0. Trailing characters, as in "12x", are refused.
bool lNumber(const std::string& text, uint64_t* value) {
  if (text.empty())
    return false;
  char* end = nullptr;
  const long long n = std::strtoll(text.c_str(), &end, 0);
  if (*end != '\0')
    return false;
  *value = static_cast<uint64_t>(n);
  return true;
}

// One request on a fresh control connection; false when no server answers.
bool lAsk(const std::string& root, Frame request, std::vector<Frame>* frames) {
  // Opens a fresh connection for each request. Frames are read until a Reply arrives, so frames
  // gathers any info frames first and ends with the Reply. Callers read the status from
  // frames->back().
  const int fd = vsCeIpc_connectRoot(root);
  if (fd < 0) {
    std::fprintf(stderr, "cedevice: no device server for %s\n", root.c_str());
    return false;
  }
  request.requestId = 1;
  bool done = vsCeIpc_write(fd, request);
  while (done) {
    Frame f;
    const char* reason = nullptr;
    if (!vsCeIpc_read(fd, &f, &reason)) {
      // A failed read counts as an answer only for Stop, whose server closes the connection
      // instead of replying. For any other request it is a failure.
      done = request.kind == FrameKind::Stop;  // the server ends the connection when it stops
      break;
    }
    frames->push_back(std::move(f));
    if (frames->back().kind == FrameKind::Reply)
      break;
  }
  close(fd);
  if (!done)
    std::fprintf(stderr, "cedevice: the device server did not answer\n");
  return done;
}

int lWindows(const std::string& root) {
  std::vector<Frame> frames;
  if (!lAsk(root, Frame{FrameKind::ListWindows, 0, {}}, &frames))
    return 1;
  for (const Frame& f : frames) {
    if (f.kind != FrameKind::WindowInfo)
      continue;
    // Each WindowInfo gives, in order: a "*" when word 4 is set (the foreground window), the HWND,
    // pid and tid in words 0 to 2, the class and title from text fields 9 and 10, and the
    // visibility from word 3.
    std::printf("%s0x%08X %u %u %s \"%s\" %s\n", f.u32At(4) != 0 ? "*" : "", f.u32At(0), f.u32At(1), f.u32At(2),
                vsCeCodepage_utf8(f.fields[9].text).c_str(), vsCeCodepage_utf8(f.fields[10].text).c_str(),
                f.u32At(3) != 0 ? "visible" : "hidden");
  }
  return 0;
}

// The phone's device state: "backlight N" (the requirements holding it
// on), "vibration on|off", "call on|off", "foreground HWND|-".
int lState(const std::string& root) {
  std::vector<Frame> frames;
  if (!lAsk(root, Frame{FrameKind::DeviceState, 0, {}}, &frames))
    return 1;
  for (const Frame& f : frames) {
    if (f.kind != FrameKind::DeviceStateInfo)
      continue;
    // Words 0, 1 and 3 are the backlight requirement count and the vibration and call flags. Word
    // 2, checked below, is the foreground HWND, where 0 means none.
    std::printf("backlight %u\nvibration %s\ncall %s\n", f.u32At(0), f.u32At(1) != 0 ? "on" : "off",
                f.u32At(3) != 0 ? "on" : "off");
    if (f.u32At(2) != 0)
      std::printf("foreground 0x%08X\n", f.u32At(2));
    else
      std::printf("foreground -\n");
  }
  return 0;
}

// A path the server can open whatever its working directory.
std::string lAbsolute(const std::string& path) {
  if (!path.empty() && path[0] == '/')
    return path;
  // A relative path is prefixed with this process's working directory, because the server resolves
  // paths against its own. If getcwd fails, the path goes as given.
  char here[4096];
  return getcwd(here, sizeof here) != nullptr ? std::string(here) + "/" + path : path;
}

// "X,Y=RRGGBB" as a WaitScreen wide pixel: the screen index, then RGB565.
bool lPixel(const std::string& text, uint32_t word[2]) {
  unsigned x, y, rgb;
  char end;
  // A count of 3 means the %c found nothing after the colour. The length and last-six-hex checks
  // make the colour exactly six hex digits. For example, "1,2=abc" is too short, and "1,2=0xABCD"
  // fails because %6x would take the 0x prefix.
  if (std::sscanf(text.c_str(), "%u,%u=%6x%c", &x, &y, &rgb, &end) != 3 || text.size() < 10 ||
      text.substr(text.size() - 6).find_first_not_of("0123456789abcdefABCDEF") != std::string::npos ||
      x >= static_cast<unsigned>(kScreenWidth) || y >= static_cast<unsigned>(kScreenHeight))
    return false;
  // Row-major screen index: "5,7=ff0000" gives 7 * 240 + 5 = 1685.
  word[0] = y * kScreenWidth + x;
  word[1] = vsCeScreenshot_rgb565(rgb);
  return true;
}

// The composite, or with `presented` the presenter's last frame at its
// scaled size.
int lScreenshot(const std::string& root, const std::string& path, bool presented = false) {
  std::vector<Frame> frames;
  Frame f{presented ? FrameKind::PresentedScreenshot : FrameKind::Screenshot, 0, {}};
  if (!lAsk(root, f.str(vsCeCodepage_utf16(lAbsolute(path))), &frames))
    return 1;
  // ERROR_NOT_SUPPORTED in the reply's first word means --presented was asked with no presenter.
  // Any other non-zero status is a write failure.
  if (frames.back().u32At(0) == ERROR_NOT_SUPPORTED) {
    std::fprintf(stderr, "cedevice screenshot: no presenter\n");
    return 1;
  }
  if (frames.back().u32At(0) != 0) {
    std::fprintf(stderr, "cedevice screenshot: cannot write %s\n", path.c_str());
    return 1;
  }
  return 0;
}

// After a --screen wait timed out: the first differing pixels, and the
// screen with them in magenta as NAME-diff.png.
void lReportScreen(const std::string& root, const std::string& expectedPath) {
  // Strips a trailing ".png" so that "a.png" gives "a-diff.png". A name without it, such as
  // "shot", gives "shot-diff.png".
  const std::string stem = expectedPath.size() > 4 && expectedPath.compare(expectedPath.size() - 4, 4, ".png") == 0
                               ? expectedPath.substr(0, expectedPath.size() - 4)
                               : expectedPath;
  const std::string diffPath = stem + "-diff.png";
  std::vector<uint16_t> expected, actual;
  std::string error;
  // The current screen is first saved to the diff path and read back. The magenta-marked copy then
  // overwrites that file.
  if (lScreenshot(root, diffPath) != 0 ||
      !vsCeScreenshot_read(lAbsolute(diffPath), kScreenWidth, kScreenHeight, &actual, &error) ||
      !vsCeScreenshot_read(expectedPath, kScreenWidth, kScreenHeight, &expected, &error)) {
    std::fprintf(stderr, "cedevice wait: %s\n", error.c_str());
    return;
  }
  int shown = 0;
  for (size_t i = 0; i < actual.size(); ++i) {
    if (actual[i] == expected[i])
      continue;
    // Only the first 10 differences are printed, but shown keeps counting, so the summary below
    // reports every differing pixel.
    if (shown++ < 10)
      std::fprintf(stderr, "pixel %zu,%zu expected %06X actual %06X\n", i % kScreenWidth, i / kScreenWidth,
                   vsCeScreenshot_rgb888(expected[i]), vsCeScreenshot_rgb888(actual[i]));
    // 0xF81F is magenta in RGB565.
    actual[i] = 0xF81F;
  }
  std::fprintf(stderr, "%d pixels differ; %s\n", shown, diffPath.c_str());
  vsCeScreenshot_write(lAbsolute(diffPath), actual, kScreenWidth, kScreenHeight);
}

int lWait(const std::string& root, const std::vector<std::string>& args) {
  uint32_t flags = 0;
  uint64_t timeout = kDefaultWaitMs;
  std::string className, title, screen;
  std::vector<uint8_t> pixels;
  uint64_t still = 0;
  // Options start after the verb and the root. An unknown option, a missing value or an invalid
  // number ends with usage status 2.
  for (size_t i = 2; i < args.size(); ++i) {
    uint32_t word[2];
    // A --still value outside 1 to 60000 skips this branch and matches no other, so it returns 2.
    if (args[i] == "--still" && i + 1 < args.size() && lNumber(args[i + 1], &still) && still >= 1 &&
        still <= kMaxStillMs) {
      ++i;
      continue;
    }
    if (args[i] == "--pixel" && i + 1 < args.size() && lPixel(args[i + 1], word)) {
      // Appends the two words little-endian, index then colour, 8 bytes per pixel. Index 1685
      // (0x695) becomes 95 06 00 00.
      for (int b = 0; b < 8; ++b)
        pixels.push_back(static_cast<uint8_t>(word[b / 4] >> (8 * (b % 4))));
      ++i;
    } else if (args[i] == "--screen" && i + 1 < args.size()) {
      screen = args[++i];
    } else if (args[i] == "--gone") {
      // Window-wait flag bits: 1 gone, 2 class, 4 title, 8 foreground.
      flags |= 1;
    } else if (args[i] == "--foreground") {
      flags |= 8;
    } else if (args[i] == "--class" && i + 1 < args.size()) {
      flags |= 2;
      className = args[++i];
    } else if (args[i] == "--title" && i + 1 < args.size()) {
      flags |= 4;
      title = args[++i];
    } else if (args[i] == "--timeout" && i + 1 < args.size() && lNumber(args[i + 1], &timeout)) {
      ++i;
    } else {
      return 2;
    }
  }
  std::vector<Frame> frames;
  const bool screenWait = !pixels.empty() || !screen.empty() || still != 0;
  // The window wait runs when any window option is given, or when no screen option is. A bare
  // "wait ROOT" therefore waits for any top-level window. When both kinds are given, the window
  // wait comes first and each wait gets the full time-out.
  if (flags != 0 || !screenWait) {
    Frame f{FrameKind::WaitWindow, 0, {}};
    f.u32(flags).u32(static_cast<uint32_t>(timeout)).str(vsCeCodepage_utf16(className)).str(vsCeCodepage_utf16(title));
    if (!lAsk(root, f, &frames))
      return 1;
    if (frames.back().u32At(0) != 0) {
      std::fprintf(stderr, "cedevice wait: timed out\n");
      return 1;
    }
    // The found window's HWND is the reply's 64-bit field 1, printed as 32 bits.
    std::printf("0x%08X\n", static_cast<uint32_t>(frames.back().i64At(1)));
  }
  if (!screenWait)
    return 0;
  Frame f{FrameKind::WaitScreen, 0, {}};
  // Mode word: 1|8 for pixels, 2 for a screen file, 4 for stillness, with the milliseconds from
  // bit 8 up. For example, --screen plus --still 500 gives 2 | 4 | 500 << 8 = 0x1F406.
  f.u32(static_cast<uint32_t>(timeout))
      .u32((pixels.empty() ? 0u : 1u | 8u) | (screen.empty() ? 0u : 2u) |
           (still != 0 ? 4u | static_cast<uint32_t>(still) << 8 : 0u));
  frames.clear();
  // The screen path is sent absolute, or empty when not given, followed by the packed pixel bytes.
  if (!lAsk(root, f.str(vsCeCodepage_utf16(screen.empty() ? "" : lAbsolute(screen))).bin(pixels), &frames))
    return 1;
  // A status of 0 means matched, 1 means timed out, and anything else means the screen file could
  // not be read.
  const uint32_t status = frames.back().u32At(0);
  if (status == 0)
    return 0;
  if (status != 1) {
    std::fprintf(stderr, "cedevice wait: cannot read %s\n", screen.c_str());
    return 1;
  }
  std::fprintf(stderr, "cedevice wait: timed out\n");
  if (!screen.empty())
    lReportScreen(root, lAbsolute(screen));
  return 1;
}

int lPost(const std::string& root, const std::vector<std::string>& args) {
  size_t at = 2;
  uint64_t hwnd = 0;
  std::vector<Frame> frames;
  // The --class form is "post ROOT --class C MSG W L" (7 args). It finds the window by class with
  // flag 1 and an empty title, and MSG is at index 4. The HWND form has 6 args and MSG at index 3.
  if (args.size() == 7 && args[2] == "--class") {
    Frame find{FrameKind::FindWindow, 0, {}};
    if (!lAsk(root, find.u32(1).str(vsCeCodepage_utf16(args[3])).str(u""), &frames))
      return 1;
    hwnd = static_cast<uint64_t>(frames.back().i64At(1));
    at = 4;
  } else if (args.size() != 6 || !lNumber(args[2], &hwnd)) {
    return 2;
  } else {
    at = 3;
  }
  uint64_t message, wParam, lParam;
  if (!lNumber(args[at], &message) || !lNumber(args[at + 1], &wParam) || !lNumber(args[at + 2], &lParam))
    return 2;
  Frame post{FrameKind::PostMessage, 0, {}};
  // The HWND and the message are sent as 32 bits, and wParam and lParam as 64.
  post.u32(static_cast<uint32_t>(hwnd)).u32(static_cast<uint32_t>(message));
  post.i64(static_cast<int64_t>(wParam)).i64(static_cast<int64_t>(lParam));
  frames.clear();
  if (!lAsk(root, post, &frames))
    return 1;
  if (frames.back().u32At(0) != 0) {
    std::fprintf(stderr, "cedevice post: error %u\n", frames.back().u32At(0));
    return 1;
  }
  return 0;
}

// The started program may end before run disconnects: the server then
// tells its creator, whose exit run does not follow.
bool lIgnoreExit(Frame*) { return true; }

int lRun(const std::string& root, const std::vector<std::string>& args) {
  // Unlike the other commands, run goes through vsCeIpc_call rather than its own lAsk connection.
  // CE_ROOT is set first and the exit handler is registered before the call.
  setenv("CE_ROOT", root.c_str(), 1);
  vsCeIpc_setHandler(FrameKind::ProcessExited, lIgnoreExit);
  Frame f{FrameKind::CreateProcess, 0, {}};
  f.str(vsCeCodepage_utf16(args[2])).str(vsCeCodepage_utf16(args.size() > 3 ? args[3] : ""));
  std::vector<Frame> frames;
  vsCeIpc_call(f, &frames);
  vsCeIpc_disconnect();
  // The status is read after disconnecting. A non-zero first word is an error code, and word 1
  // holds the pid.
  if (frames.back().u32At(0) != 0) {
    std::fprintf(stderr, "cedevice run: error %u\n", frames.back().u32At(0));
    return 1;
  }
  std::printf("pid %lld\n", static_cast<long long>(frames.back().i64At(1)));
  return 0;
}

// Every SPEC is checked before the first key goes (a bad one is named with
// what is wrong with it); each key's reply comes once its message is
// written to the target.
int lKey(const std::string& root, const std::vector<std::string>& args) {
  // All specs are expanded into events before connecting, so a bad spec sends no key at all.
  std::vector<KeyEvent> events;
  for (size_t i = 2; i < args.size(); ++i) {
    KeySpec spec;
    const char* fault = nullptr;
    if (!vsCeKeys_parse(args[i], &spec, &fault)) {
      std::fprintf(stderr, "cedevice key: \"%s\": %s\n", args[i].c_str(), fault);
      return kCeUsageNamed;
    }
    for (const KeyEvent& e : vsCeKeys_events(spec))
      events.push_back(e);
  }
  const int fd = vsCeIpc_connectRoot(root);
  if (fd < 0) {
    std::fprintf(stderr, "cedevice: no device server for %s\n", root.c_str());
    return 1;
  }
  int status = 0;
  // One connection carries every key with request ids 1, 2, and so on. Each reply is awaited
  // before the next key is sent, which keeps the keys in order.
  uint32_t request = 1;
  for (const KeyEvent& e : events) {
    Frame f{FrameKind::Key, request++, {}};
    Frame answer;
    const char* reason = nullptr;
    // The first word is 1 only for the Home key, followed by the virtual key and the lParam.
    if (!vsCeIpc_write(fd, f.u32(e.vk == kKeyHome).u32(e.vk).u32(e.lParam)) || !vsCeIpc_read(fd, &answer, &reason) ||
        answer.kind != FrameKind::Reply) {
      std::fprintf(stderr, "cedevice: the device server did not answer\n");
      status = 1;
      break;
    }
    // A non-zero reply stops the remaining keys.
    if (answer.u32At(0) != 0) {
      std::fprintf(stderr, "no foreground window\n");
      status = 1;
      break;
    }
  }
  close(fd);
  return status;
}

int lPointer(const std::string& root, const std::vector<std::string>& args) {
  PointerSpec spec;
  // Everything after the root goes to the pointer parser. A parse failure gives usage status 2.
  if (!vsCeKeys_parsePointer(std::vector<std::string>(args.begin() + 2, args.end()), &spec))
    return 2;
  std::vector<Frame> frames;
  Frame f{FrameKind::Pointer, 0, {}};
  // Only whether the server answered decides the exit status. The reply's contents are not
  // checked.
  return lAsk(root, f.u32(spec.x).u32(spec.y).u32(spec.action), &frames) ? 0 : 1;
}

int lLog(const std::string& root, bool debug) {
  // Reads the log file directly from ROOT/.ce, so no running server is needed.
  std::ifstream in(root + "/.ce/" + (debug ? "debug.log" : "device.log"), std::ios::binary);
  if (!in) {
    std::fprintf(stderr, "cedevice log: no log in %s\n", root.c_str());
    return 1;
  }
  std::cout << in.rdbuf();
  return 0;
}

}  // namespace

int vsCeDevice_control(const std::vector<std::string>& args) {
  const std::string& verb = args[0];
  // With no root, a known verb is a usage error (2), and an unknown one returns -1 so the caller
  // can try other commands.
  if (args.size() < 2)
    return verb == "run" || verb == "windows" || verb == "wait" || verb == "post" || verb == "log" ||
                   verb == "stop" || verb == "key" || verb == "pointer" || verb == "screenshot" || verb == "state"
               ? 2
               : -1;
  const std::string& root = args[1];
  if (verb == "run")
    return args.size() == 3 || args.size() == 4 ? lRun(root, args) : 2;
  if (verb == "windows")
    return args.size() == 2 ? lWindows(root) : 2;
  if (verb == "state")
    return args.size() == 2 ? lState(root) : 2;
  if (verb == "wait")
    return lWait(root, args);
  if (verb == "post")
    return lPost(root, args);
  if (verb == "key")
    return args.size() >= 3 ? lKey(root, args) : 2;
  if (verb == "screenshot") {
    // --presented is accepted only as the argument after OUT.png.
    if (args.size() == 4 && args[3] == "--presented")
      return lScreenshot(root, args[2], true);
    return args.size() == 3 ? lScreenshot(root, args[2]) : 2;
  }
  if (verb == "pointer")
    return lPointer(root, args);
  if (verb == "log") {
    if (args.size() == 3 && args[2] == "--debug")
      return lLog(root, true);
    return args.size() == 2 ? lLog(root, false) : 2;
  }
  if (verb == "stop") {
    std::vector<Frame> frames;
    // Stop succeeds when the server closes the connection, as lAsk treats that as its answer.
    return args.size() != 2 ? 2 : lAsk(root, Frame{FrameKind::Stop, 0, {}}, &frames) ? 0 : 1;
  }
  return -1;
}
