// The device server (see server.h).
#include "ce/device/server.h"

#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/signalfd.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
#include <deque>
#include <map>
#include <set>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/crt_string.h"
#include "ce/base/lasterror.h"
#include "ce/device/compositor.h"
#include "ce/device/keymap.h"
#include "ce/device/presenter.h"
#include "ce/device/screenshot.h"
#include "ce/fs/pathmap.h"
#include "ce/ipc/connection.h"
#include "ce/ipc/host_spawn.h"
#include "ce/shell/fullscreen.h"
#include "ce/user/screen.h"
#include "ce/user/window.h"

// The server's own environment, copied into each spawned program's environment.
extern char** environ;

namespace {

// Window handles start here and step by 4, so bits 0 and 1 of a handle are clear; lookups clear
// bit 0, so 0x00010001 finds the window 0x00010000.
constexpr uint32_t kFirstWindow = 0x00010000u;
// How long a thread has to answer an Activate frame before the exchange is given up and the next
// step runs.
constexpr long kActivationAnswerMs = 2000;
// 32 MiB per client, summed over its windows' pictures at 2 bytes per pixel.
constexpr size_t kMaxClientPictureBytes = size_t{32} << 20;
constexpr long kQuietScreenMs = 1000;
constexpr uint32_t kWaitCursor = 2;  // SetCursor: 0 none, 1 arrow, 2 wait
// How long the task bar shows a call after its DeviceEvent.
constexpr long kCallShownMs = 3000;
// Power requirements naming this device count toward the backlight.
constexpr const char16_t* kBacklightDevice = u"BKL1:";

// State of one connection, kept by socket fd in Server::clients.
struct Client {
  int fd = -1;
  pid_t pid = 0;
  // Encoded frames not yet sent. outBytes is their total, and queueFrame keeps it within
  // kMaxClientBacklog.
  std::deque<std::vector<uint8_t>> out;
  size_t outBytes = 0;
  bool full = false;  // its socket refused a frame: written again once poll finds it writable
  // Windows registered, checked against kMaxClientWindows.
  uint32_t windows = 0;
  // Its sends (SendMessage and forwarded ShowWindow) still waiting for an answer, checked against
  // kMaxClientSends.
  uint32_t sends = 0;
  std::map<std::u16string, uint32_t> names;  // handles per mutex name
  std::set<uint32_t> late;                   // exchanges it was given up on
  size_t pictureBytes = 0;                   // of its windows' pictures
  uint32_t cursor = 0;                       // 0 none, 1 arrow, 2 wait
  uint32_t backlightHolds = 0;               // its power requirements on "BKL1:"
  bool vibrating = false;                    // it started the vibrator and did not stop it
};

// A registered window. Its picture is what the compositor paints at x, y.
struct Window {
  int owner;  // client fd
  pid_t pid;
  // parent and ownerWindow are stored with bit 0 cleared, as lookups expect.
  uint32_t tid, style, exStyle, parent, ownerWindow;
  bool visible, enabled;
  int32_t x, y, cx, cy;
  std::u16string className, title;
  std::vector<uint16_t> picture;  // RGB565, cx x cy once painted; empty before
  bool hidesTaskBar = false;      // SHFullScreen
  bool hidesStartIcon = false;
};

// One step of the activation changes, run one at a time in order: an
// exchange a client's thread must answer (ActivateDone), or a reply to a
// control request made behind the changes.
struct Step {
  // The client the frame goes to.
  int fd;
  Frame frame;  // Activate, or a Reply
};

// The one Activate frame whose ActivateDone the steps wait for; id is the exchange number in the
// frame's first word.
struct Exchange {
  bool pending = false;
  int fd = -1;
  uint32_t id = 0;
  timespec deadline{};
};

struct PendingSend {
  // The client whose request waits for the answer.
  int sender;  // client fd, -1 once the sender went or was answered
  uint32_t request;
  // The fd of the window's client, which alone may answer with SendReply.
  int owner;
  uint32_t hwnd;
};

// A WaitWindow or WaitScreen request, answered by checkWaiters once it holds or its deadline
// passes.
struct Waiter {
  int fd;
  uint32_t request;
  uint32_t flags;  // 1 gone, 2 class, 4 title, 8 foreground
  std::u16string className, title;
  timespec deadline;
  // Screen waits: flags 1 pixels, 2 a whole picture, 4 no change of the
  // windows for quietMs (a second unless the request's bits 8-31 name it).
  uint32_t screenFlags = 0;
  // Replaced by bits 8-31 of the request when they are nonzero.
  long quietMs = kQuietScreenMs;
  std::vector<std::pair<uint32_t, uint16_t>> pixels;  // screen index, RGB565
};

// The server's whole state; one instance, reached through gServer.
struct Server {
  std::string root;
  int listener = -1;
  int signals = -1;
  int log = -1;
  int debugLog = -1;
  // Set by the first accepted connection; an idle server only considers ending after that.
  bool served = false;
  // Set by a Stop frame, SIGTERM, SIGINT or the presenter; the loop checks it at the top of each
  // round.
  bool stopping = false;
  std::map<int, Client> clients;
  std::map<uint32_t, Window> windows;  // by hwnd: the newest last
  std::unordered_map<uint32_t, PendingSend> sends;
  std::vector<Waiter> waiters;
  std::map<std::u16string, uint32_t> names;  // handles per name, device-wide
  // Entries stay until the child is reaped, even after its creator closed.
  std::map<pid_t, int> children;             // pid -> creating client fd (-1: gone)
  uint32_t nextWindow = kFirstWindow;
  // Send ids start at 1; a posted message carries id 0.
  uint32_t nextSend = 1;
  uint32_t foreground = 0;
  std::vector<uint32_t> zorder;  // top-level windows, bottom first
  bool covered = false;          // the desktop covers every window (Home)
  uint32_t uncover = 0;          // the window Home deactivated
  std::deque<Step> steps;
  Exchange exchange;
  // Numbers the Activate exchanges so an ActivateDone can be matched to its exchange.
  uint32_t nextExchange = 1;
  std::vector<uint16_t> screen;  // the last composite
  bool dirty = true;             // the windows changed since the last compose()
  bool stale = false;            // `screen` lags the windows: composed when read
  timespec lastComposite{};
  CePresenter* presenter = nullptr;                      // --display sdl
  std::map<uint32_t, std::pair<int, uint32_t>> tickets;  // presenter ticket -> client fd, request
  uint32_t nextTicket = 1;
  uint32_t backlight = 0;  // the clients' backlight requirements
  uint32_t vibrators = 0;  // clients with the vibrator on
  bool calling = false;    // a call shows on the task bar until callEnds
  timespec callEnds{};
};

// Set by runServer; every helper reaches the server state through it.
Server* gServer = nullptr;

void logLine(const std::string& line) {
  // One write per line on an O_APPEND descriptor, so each line stays whole.
  const std::string text = line + "\n";
  if (write(gServer->log, text.data(), text.size()) < 0) {
    // The log is best effort: the server goes on without it.
  }
}

bool sameText(const std::u16string& a, const std::u16string& b) {
  // The lengths are compared first because _wcsicmp stops at a NUL, and text with an embedded NUL
  // would otherwise match its prefix.
  return a.size() == b.size() && _wcsicmp(a.c_str(), b.c_str()) == 0;
}

// Queues a frame to a client; false when its backlog is at the cap.
bool queueFrame(Client& client, const Frame& frame) {
  std::vector<uint8_t> bytes = vsCeIpc_encode(frame);
  // A frame the encoder returns empty, or one that would pass the backlog cap, is dropped. Callers
  // that ignore the result, such as reply, lose that frame.
  if (bytes.empty() || client.outBytes + bytes.size() > kMaxClientBacklog) return false;
  client.outBytes += bytes.size();
  client.out.push_back(std::move(bytes));
  return true;
}

void reply(Client& client, uint32_t request, uint32_t status, int64_t value) {
  // A reply carries a status word and then a 64-bit value.
  Frame f{FrameKind::Reply, request, {}};
  queueFrame(client, f.u32(status).i64(value));
}

Window* windowOf(uint32_t hwnd) {
  // Bit 0 is cleared, so both forms of a handle find the same window.
  auto it = gServer->windows.find(hwnd & ~1u);
  return it == gServer->windows.end() ? nullptr : &it->second;
}

// A window is top-level only when it is neither WS_CHILD nor has a parent. Only such windows enter
// the z-order or take activation.
bool isTopLevel(const Window& w) { return (w.style & WS_CHILD) == 0 && w.parent == 0; }

std::string hwndText(uint32_t hwnd) {
  if (hwnd == 0) return "none";
  char text[16];
  // For example, 0x10004 prints as "0x00010004".
  std::snprintf(text, sizeof text, "0x%08X", hwnd);
  return text;
}

// A monotonic deadline ms from now, with the nanoseconds carried: at 5.9 s, after(250) gives 900 +
// 250 = 1150 ms, which carries to 6.15 s.
timespec after(long ms) {
  timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  t.tv_sec += ms / 1000;
  t.tv_nsec += (ms % 1000) * 1000000L;
  if (t.tv_nsec >= 1000000000L) {
    ++t.tv_sec;
    t.tv_nsec -= 1000000000L;
  }
  return t;
}

long msUntil(const timespec& deadline) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  // Negative once the deadline has passed; fractions of a millisecond are cut off toward zero.
  return (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
}

// ---- Activation and z-order ----

bool activationSettled() { return !gServer->exchange.pending && gServer->steps.empty(); }

// Sends the next steps until one waits for an answer.
void runSteps() {
  Server& s = *gServer;
  // Stops as soon as an exchange waits, so the steps behind it, including replies and input, wait
  // with it.
  while (!s.exchange.pending && !s.steps.empty()) {
    Step step = std::move(s.steps.front());
    s.steps.pop_front();
    auto client = s.clients.find(step.fd);
    // A step for a client that is gone, or whose backlog refuses it, is skipped. An Activate
    // skipped this way starts no exchange.
    if (client == s.clients.end() || !queueFrame(client->second, step.frame)) continue;
    // Only an Activate makes the loop wait; Reply and Input frames go out at once.
    if (step.frame.kind == FrameKind::Activate)
      s.exchange = Exchange{true, step.fd, step.frame.u32At(0), after(kActivationAnswerMs)};
  }
}

void queueExchange(const Window& w, uint32_t leaving, uint32_t entering, uint32_t state, uint32_t other) {
  Frame f{FrameKind::Activate, 0, {}};
  // Activate words: exchange id, thread, leaving window, entering window, WA_ state, and the other
  // window of the change.
  f.u32(gServer->nextExchange++).u32(w.tid).u32(leaving).u32(entering).u32(state).u32(other);
  gServer->steps.push_back(Step{w.owner, std::move(f)});
}

// A control request answered once the changes recorded before it are done.
void replyBehindChanges(int fd, uint32_t request, uint32_t status, int64_t value) {
  Frame f{FrameKind::Reply, request, {}};
  // Queued behind every step already there, so the reply goes out only after the earlier exchanges
  // were answered or timed out.
  gServer->steps.push_back(Step{fd, std::move(f.u32(status).i64(value))});
  runSteps();
}

// Raises a window to the top with the windows it owns, which stay above it
// in their order.
void raise(uint32_t hwnd) {
  std::vector<uint32_t>& z = gServer->zorder;
  // Collects the windows owned by hwnd, directly or through other owned windows. The pass repeats
  // until it adds nothing, so for A owns B owns C, C joins even when it lies below B in the
  // z-order.
  std::set<uint32_t> group{hwnd};
  for (bool grew = true; grew;) {
    grew = false;
    for (uint32_t h : z) {
      const Window* w = windowOf(h);
      if (w != nullptr && group.count(h) == 0 && group.count(w->ownerWindow) != 0)
        grew = group.insert(h).second;
    }
  }
  // The other windows keep their order; hwnd goes to the top with its owned windows above it, in
  // their current order.
  std::vector<uint32_t> rest, moved{hwnd};
  for (uint32_t h : z) {
    if (group.count(h) == 0)
      rest.push_back(h);
    else if (h != hwnd)
      moved.push_back(h);
  }
  rest.insert(rest.end(), moved.begin(), moved.end());
  z = std::move(rest);
}

bool activatable(uint32_t hwnd) {
  const Window* w = windowOf(hwnd);
  // WS_EX_NOACTIVATE windows and non-top-level windows never take the foreground.
  return w != nullptr && isTopLevel(*w) && (w->exStyle & WS_EX_NOACTIVATE) == 0;
}

// The window an activation of hwnd reaches: a disabled window passes it to
// its topmost enabled owned window.
uint32_t activationTarget(uint32_t hwnd) {
  const Window* w = windowOf(hwnd);
  // An enabled window, or an unknown handle, is its own target.
  if (w == nullptr || w->enabled) return hwnd;
  // Searched from the top, so the topmost enabled window that hwnd owns wins. If there is none,
  // hwnd itself is returned even though it is disabled.
  for (auto it = gServer->zorder.rbegin(); it != gServer->zorder.rend(); ++it) {
    const Window* owned = windowOf(*it);
    if (owned != nullptr && owned->ownerWindow == hwnd && owned->enabled && activatable(*it)) return *it;
  }
  return hwnd;
}

// The window that follows a foreground window that goes: its owner when
// visible, else the topmost visible top-level window, else none.
uint32_t nextForeground(uint32_t leaving, uint32_t owner) {
  const Window* o = windowOf(owner);
  // The owner comes first when it is another window that is visible and activatable.
  if (o != nullptr && owner != leaving && o->visible && activatable(owner)) return activationTarget(owner);
  for (auto it = gServer->zorder.rbegin(); it != gServer->zorder.rend(); ++it) {
    const Window* w = windowOf(*it);
    // Otherwise the topmost visible activatable window other than the leaving one. Either choice
    // passes through activationTarget.
    if (*it != leaving && w != nullptr && w->visible && activatable(*it)) return activationTarget(*it);
  }
  return 0;
}

// Makes `hwnd` (0: none) the foreground window and queues the exchanges
// that tell the threads of the old and the new one. `left` is the old
// window when it is still there to be told.
void activate(uint32_t hwnd, const char* reason, uint32_t state = WA_ACTIVE) {
  Server& s = *gServer;
  // Any real activation ends Home's cover of the desktop.
  if (hwnd != 0) s.covered = false;
  const uint32_t old = s.foreground;
  // Activating the current foreground window changes nothing, not even the z-order.
  if (hwnd == old) return;
  s.foreground = hwnd;
  s.dirty = true;
  if (hwnd != 0) raise(hwnd);
  logLine("foreground " + hwndText(old) + " -> " + hwndText(hwnd) + " (" + reason + ")");
  // before is null when there was no foreground window or its window has already been dropped; no
  // exchange is sent to a window that no longer exists.
  const Window* before = windowOf(old);
  const Window* now = windowOf(hwnd);
  // One thread owning both windows gets a single exchange naming both. Otherwise the old window's
  // thread is told first (WA_INACTIVE, with the new window as the other), and the steps hold the
  // new window's exchange until that answer comes.
  if (before != nullptr && now != nullptr && before->owner == now->owner && before->tid == now->tid) {
    queueExchange(*now, old, hwnd, state, 0);
  } else {
    if (before != nullptr) queueExchange(*before, old, 0, WA_INACTIVE, hwnd);
    if (now != nullptr) queueExchange(*now, 0, hwnd, state, old);
  }
  runSteps();
}

// The foreground window went (hidden, destroyed, its process ended): the
// next one follows.
void foregroundLeaves(uint32_t hwnd, uint32_t owner, const char* reason) {
  // Only the foreground window's leaving changes anything.
  if (gServer->foreground != hwnd) return;
  const Window* w = windowOf(hwnd);
  // The window is already erased, so activate must not try to tell it; clearing foreground makes
  // activate see no old window.
  if (w == nullptr) gServer->foreground = 0;  // nobody is left to tell
  activate(nextForeground(hwnd, owner), reason);
}

void forgetWindow(uint32_t hwnd) {
  // Removes the window from the z-order and from Home's memory, so neither holds a dead handle.
  std::vector<uint32_t>& z = gServer->zorder;
  for (auto it = z.begin(); it != z.end(); ++it) {
    if (*it == hwnd) {
      z.erase(it);
      break;
    }
  }
  if (gServer->uncover == hwnd) gServer->uncover = 0;
}

// Home: the desktop covers every window (foreground none); Home again
// uncovers them and re-activates the window it deactivated.
void home() {
  Server& s = *gServer;
  s.dirty = true;
  if (!s.covered) {
    // Remembers the foreground window, so Home again can bring it back.
    s.uncover = s.foreground;
    // activate(0) tells the foreground window's thread it lost activation. covered is set
    // afterwards, since activate clears it only for a real window.
    activate(0, "home");
    s.covered = true;
    return;
  }
  s.covered = false;
  const Window* w = windowOf(s.uncover);
  // When the remembered window is gone or hidden, the topmost visible window follows;
  // nextForeground(0, 0) skips the owner step.
  const uint32_t next = w != nullptr && w->visible ? s.uncover : nextForeground(0, 0);
  activate(activationTarget(next), "home");
}

// Input behind the pending changes, to a window's thread: keys go to that
// thread's focus window (toFocus), pointer messages to the window.
void queueInput(const Window& w, uint32_t hwnd, uint32_t message, uint32_t wParam, uint32_t lParam,
                bool toFocus) {
  Frame f{FrameKind::Input, 0, {}};
  // Input words: thread, window, message, wParam, lParam, and the toFocus flag. As a step, input
  // reaches the thread only after the activation changes queued before it.
  f.u32(w.tid).u32(hwnd).u32(message).u32(wParam).u32(lParam).u32(toFocus);
  gServer->steps.push_back(Step{w.owner, std::move(f)});
}

// A device key message to the foreground window's thread; false when there
// is no foreground window.
bool deviceKey(uint32_t vk, uint32_t lParam) {
  const Window* fg = windowOf(gServer->foreground);
  if (fg == nullptr) return false;
  // The key-up bit in lParam picks WM_KEYUP; otherwise the key is a WM_KEYDOWN.
  queueInput(*fg, gServer->foreground, (lParam & kKeyUpBit) != 0 ? WM_KEYUP : WM_KEYDOWN, vk, lParam, true);
  return true;
}

// The topmost visible top-level window at a screen point; 0 on the desktop.
uint32_t windowAt(int32_t x, int32_t y) {
  // While Home covers the screen, every point lands on the desktop.
  if (gServer->covered) return 0;
  for (auto it = gServer->zorder.rbegin(); it != gServer->zorder.rend(); ++it) {
    const Window* w = windowOf(*it);
    // Rectangles are half-open: a window at x 0 with width 240 covers x 0 to 239.
    if (w != nullptr && w->visible && x >= w->x && x < w->x + w->cx && y >= w->y && y < w->y + w->cy)
      return *it;
  }
  return 0;
}

// A pointer action (0 tap, 1 down, 2 up, 3 move) at a screen point: a press
// first activates the window there (WA_CLICKACTIVE); an enabled window gets
// the mouse messages in client coordinates.
void pointer(int32_t x, int32_t y, uint32_t action) {
  const uint32_t hwnd = windowAt(x, y);
  if (hwnd == 0) return;
  // A tap or press activates the window's activation target. That target can be another window (a
  // disabled window passes activation to its owned window), but the mouse messages still go to the
  // window that was hit.
  if ((action == 0 || action == 1) && activatable(hwnd))
    activate(activationTarget(hwnd), "press", WA_CLICKACTIVE);
  const Window* w = windowOf(hwnd);
  // A disabled window gets no mouse messages, though a press may still have activated another
  // window.
  if (!w->enabled) return;
  // Client coordinates packed as in lParam, x low and y high, each cut to 16 bits: a tap at x 10
  // in a window at x 4 gives 6.
  const uint32_t at = (static_cast<uint32_t>(x - w->x) & 0xFFFF) | (static_cast<uint32_t>(y - w->y) & 0xFFFF)
                                                                       << 16;
  // A tap sends both the down and the up; a press only the down; a release only the up.
  if (action == 0 || action == 1) queueInput(*w, hwnd, WM_LBUTTONDOWN, MK_LBUTTON, at, false);
  if (action == 3) queueInput(*w, hwnd, WM_MOUSEMOVE, 0, at, false);
  if (action == 0 || action == 2) queueInput(*w, hwnd, WM_LBUTTONUP, 0, at, false);
}

// The answer to an exchange: the next step follows. Late answers are
// dropped; any other is refused.
bool exchangeAnswered(int fd, uint32_t id) {
  Server& s = *gServer;
  // Only the pending exchange's own client and id count as an answer.
  if (s.exchange.pending && s.exchange.fd == fd && s.exchange.id == id) {
    s.exchange.pending = false;
    runSteps();
    return true;
  }
  // An answer to an exchange given up on is accepted once, by taking its id out of late. Anything
  // else returns false, and the caller refuses the frame.
  return s.clients[fd].late.erase(id) != 0;
}

void checkExchangeTimeout() {
  Server& s = *gServer;
  // Runs once the deadline is reached; before that it does nothing.
  if (!s.exchange.pending || msUntil(s.exchange.deadline) > 0) return;
  auto client = s.clients.find(s.exchange.fd);
  if (client != s.clients.end()) {
    logLine("activation timeout pid " + std::to_string(client->second.pid));
    // The id is recorded, so the thread's late ActivateDone is accepted and dropped instead of
    // refused.
    client->second.late.insert(s.exchange.id);
  }
  // The exchange is given up and the next step runs.
  s.exchange.pending = false;
  runSteps();
}

bool matches(const Window& w, uint32_t flags, const std::u16string& className, const std::u16string& title) {
  // Only top-level windows match. Flag 2 compares the class and flag 4 the title, both ignoring
  // case; with neither flag, any top-level window matches.
  if ((w.style & WS_CHILD) != 0 || w.parent != 0) return false;
  if ((flags & 2) != 0 && !sameText(w.className, className)) return false;
  return (flags & 4) == 0 || sameText(w.title, title);
}

uint32_t findNewest(uint32_t flags, const std::u16string& className, const std::u16string& title) {
  // Handles grow with each registration, so the reverse walk of the map meets the newest window
  // first.
  for (auto it = gServer->windows.rbegin(); it != gServer->windows.rend(); ++it)
    if (matches(it->second, flags, className, title)) return it->first;
  return 0;
}

// A screen wait is pending: the composite must follow every change.
bool screenWaiting() {
  // Any screen wait forces compose() to build the composite now instead of leaving it for a
  // reader.
  for (const Waiter& w : gServer->waiters)
    if (w.screenFlags != 0) return true;
  return false;
}

// A soft-key bar shows with the window it serves: a program that hides its
// window (the VM program behind the manager) does not leave its keys on the
// screen.
bool barOfHiddenOwner(const Window& w) {
  // Only a window of class "menu_worker" with an owner can be a soft-key bar hidden along with its
  // owner.
  if (w.className != u"menu_worker" || w.ownerWindow == 0) return false;
  const Window* owner = windowOf(w.ownerWindow);
  return owner != nullptr && !owner->visible;
}

// Notes a change of the windows (the screen's last change, for quiet waits)
// and brings the composite up to date when it is read now (`read`: a
// screenshot), shown (the presenter) or watched (a screen wait); otherwise
// the pixels wait for their first reader, so a run of window changes that
// nobody looks at composes nothing.
void compose(bool read = false) {
  Server& s = *gServer;
  // lastComposite marks the moment of the last change, not of the last composition; quiet waits
  // count from it.
  if (s.dirty) {
    s.dirty = false;
    s.stale = true;
    clock_gettime(CLOCK_MONOTONIC, &s.lastComposite);
  }
  // Nothing is built while the composite is current or nobody reads, shows or watches it.
  if (!s.stale || !(read || s.presenter != nullptr || screenWaiting())) return;
  std::vector<CeLayer> layers;
  // The z-order runs bottom first, so each later layer paints over the earlier ones.
  for (uint32_t hwnd : s.zorder) {
    const Window* w = windowOf(hwnd);
    if (w != nullptr && w->visible && !barOfHiddenOwner(*w))
      layers.push_back(CeLayer{w->x, w->y, w->cx, w->cy, &w->picture});
  }
  const Window* fg = windowOf(s.foreground);
  auto owner = fg != nullptr ? s.clients.find(fg->owner) : s.clients.end();
  // The wait cursor shows only when it was set by the client of the foreground window.
  const bool waiting = owner != s.clients.end() && owner->second.cursor == kWaitCursor;
  // Without a foreground window, the task bar and start icon show.
  vsCeCompositor_compose(
      layers,
      CeScreenState{s.covered, fg == nullptr || !fg->hidesTaskBar, fg == nullptr || !fg->hidesStartIcon,
                    waiting, fg != nullptr ? fg->title : std::u16string(), s.backlight > 0, s.vibrators > 0,
                    s.calling},
      &s.screen);
  s.stale = false;
  if (s.presenter != nullptr) s.presenter->offer(s.screen);
}

// The moment the screen has been still for the wait's quiet time.
timespec quietEnd(const Waiter& w) {
  // The end of the quiet time: lastComposite plus quietMs, with the nanoseconds carried as in
  // after().
  timespec quiet = gServer->lastComposite;
  quiet.tv_sec += w.quietMs / 1000;
  quiet.tv_nsec += (w.quietMs % 1000) * 1000000;
  if (quiet.tv_nsec >= 1000000000) {
    quiet.tv_nsec -= 1000000000;
    ++quiet.tv_sec;
  }
  return quiet;
}

// The loop composes before it checks the waits, so a screen wait reads
// an up-to-date composite.
bool screenWaitHolds(const Waiter& w) {
  // A quiet wait fails until quietMs have passed since the last change.
  if ((w.screenFlags & 4) != 0 && msUntil(quietEnd(w)) > 0) return false;
  // Every listed pixel must match; a quiet wait with no pixels holds on quiet alone.
  for (const auto& [index, pixel] : w.pixels)
    if (gServer->screen[index] != pixel) return false;
  return true;
}

// Answers the waits whose condition holds (timedOut: every other one too,
// with 1 when its deadline has passed). A foreground wait holds once a
// matching window is the foreground window and its changes are done.
void checkWaiters(bool timedOut) {
  timespec now;
  clock_gettime(CLOCK_MONOTONIC, &now);
  for (size_t i = 0; i < gServer->waiters.size();) {
    Waiter& w = gServer->waiters[i];
    // By default the wait holds while a matching window exists; flag 1 reverses this, so the wait
    // holds once none is left.
    uint32_t hwnd = findNewest(w.flags, w.className, w.title);
    bool done = (w.flags & 1) != 0 ? hwnd == 0 : hwnd != 0;
    // A foreground wait ignores the plain result and holds only when the foreground window matches
    // and no activation change is pending.
    if ((w.flags & 8) != 0) {
      const Window* fg = windowOf(gServer->foreground);
      hwnd = fg != nullptr && matches(*fg, w.flags, w.className, w.title) ? gServer->foreground : 0;
      done = hwnd != 0 && activationSettled();
    }
    // A screen wait replaces the window conditions with the screen's.
    if (w.screenFlags != 0) done = screenWaitHolds(w);
    // Only a pass with timedOut set may answer a wait as late, and only once its deadline has been
    // reached.
    const bool late = timedOut && (now.tv_sec > w.deadline.tv_sec ||
                                   (now.tv_sec == w.deadline.tv_sec && now.tv_nsec >= w.deadline.tv_nsec));
    auto client = gServer->clients.find(w.fd);
    // The waiting client is gone, so its wait is dropped without an answer. The index is not
    // advanced after an erase.
    if (client == gServer->clients.end()) {
      gServer->waiters.erase(gServer->waiters.begin() + static_cast<long>(i));
    } else if (done || late) {
      // Status 0 with the window (or 0 for gone and screen waits), or status 1 with 0 on a
      // timeout.
      reply(client->second, w.request, done ? 0 : 1, done ? hwnd : 0);
      gServer->waiters.erase(gServer->waiters.begin() + static_cast<long>(i));
    } else {
      ++i;
    }
  }
}

// Answers the sends to a window that went with ERROR_INVALID_WINDOW_HANDLE;
// its owner's late reply is still taken, and dropped.
void failSendsTo(uint32_t hwnd) {
  for (auto& [id, send] : gServer->sends) {
    // Sends already answered, or whose sender has gone, are skipped.
    if (send.hwnd != hwnd || send.sender < 0) continue;
    auto sender = gServer->clients.find(send.sender);
    if (sender != gServer->clients.end()) {
      --sender->second.sends;
      reply(sender->second, send.request, ERROR_INVALID_WINDOW_HANDLE, 0);
    }
    // The entry is kept, so the owner's later SendReply is still accepted and goes nowhere.
    send.sender = -1;
  }
}

void dropWindow(uint32_t hwnd) {
  auto it = gServer->windows.find(hwnd);
  if (it == gServer->windows.end()) return;
  failSendsTo(hwnd);
  auto client = gServer->clients.find(it->second.owner);
  // The client's counts drop by this window and by its picture's bytes.
  if (client != gServer->clients.end()) {
    --client->second.windows;
    client->second.pictureBytes -= it->second.picture.size() * 2;
  }
  const uint32_t owner = it->second.ownerWindow;
  gServer->windows.erase(it);
  forgetWindow(hwnd);
  // Runs after the erase, so foregroundLeaves sees the window gone and passes the foreground on
  // without telling it.
  foregroundLeaves(hwnd, owner, "destroy");
}

// A client's text for a log line: control characters as '?'.
std::string logText(const std::u16string& text) {
  std::u16string clean = text;
  // Replaces C0 control characters and DEL, so a client's text cannot break the log into extra
  // lines.
  for (char16_t& unit : clean)
    if (unit < 0x20 || unit == 0x7F) unit = u'?';
  return vsCeCodepage_utf8(clean);
}

// The backlight and vibrator changes of one client's device event; null when
// taken, else why it is refused.
const char* deviceEvent(Client& client, const Frame& f) {
  Server& s = *gServer;
  const std::u16string& text = f.fields[2].text;
  // Word 0 is the event, word 1 its number (power state or beep type), and field 2 its text.
  switch (static_cast<CeDeviceEvent>(f.u32At(0))) {
    case CeDeviceEvent::PowerSet:
      // Power states run from D0 to D4, and a power event must name a device.
      if (f.u32At(1) > 4 || text.empty()) return "power state or device out of range";
      if (text == kBacklightDevice) {
        // Each hold counts for this client and for the device, and the first hold turns the
        // backlight on.
        ++client.backlightHolds;
        if (s.backlight++ == 0) logLine("backlight on");
      } else {
        logLine("power " + logText(text) + " D" + std::to_string(f.u32At(1)));
      }
      break;
    case CeDeviceEvent::PowerRelease:
      // A backlight release counts only while this client holds one; any other release is just
      // logged.
      if (text == kBacklightDevice && client.backlightHolds > 0) {
        --client.backlightHolds;
        if (--s.backlight == 0) logLine("backlight off");
      } else {
        logLine("power " + logText(text) + " released");
      }
      break;
    case CeDeviceEvent::VibrateOn:
      // A per-client flag, so repeated VibrateOn frames count the client once.
      if (!client.vibrating) {
        client.vibrating = true;
        if (s.vibrators++ == 0) logLine("vibrate on");
      }
      break;
    case CeDeviceEvent::VibrateOff:
      if (client.vibrating) {
        client.vibrating = false;
        if (--s.vibrators == 0) logLine("vibrate off");
      }
      break;
    case CeDeviceEvent::Call:
      if (text.empty()) return "call without a number";
      logLine("call " + logText(text));
      s.calling = true;
      // Each call restarts the three seconds.
      s.callEnds = after(kCallShownMs);
      break;
    case CeDeviceEvent::Beep: {
      char line[24];
      std::snprintf(line, sizeof line, "beep 0x%02X", f.u32At(1));
      logLine(line);
      break;
    }
    default:
      return "unknown device event";
  }
  // Every accepted event can change the task bar's indicators, so the screen is marked changed.
  s.dirty = true;
  return nullptr;
}

// A client's requirements and vibration end with it.
void endDeviceUse(Client& client) {
  Server& s = *gServer;
  if (client.backlightHolds > 0) {
    // All of the client's holds are released at once.
    s.backlight -= client.backlightHolds;
    client.backlightHolds = 0;
    if (s.backlight == 0) logLine("backlight off");
  }
  if (client.vibrating) {
    client.vibrating = false;
    if (--s.vibrators == 0) logLine("vibrate off");
  }
}

// The call shown on the task bar goes after its time.
void checkCallShown() {
  // Runs each round; the loop's timeout wakes it when the call is due to end.
  if (gServer->calling && msUntil(gServer->callEnds) <= 0) {
    gServer->calling = false;
    gServer->dirty = true;
  }
}

void closeClient(int fd) {
  auto it = gServer->clients.find(fd);
  if (it == gServer->clients.end()) return;
  Client& client = it->second;
  logLine("disconnect pid " + std::to_string(client.pid));
  // Its windows vanish, so the screen changes.
  gServer->dirty = true;
  endDeviceUse(client);
  uint32_t leavingOwner = 0;
  bool foregroundGone = false;
  // Its windows are erased directly rather than through dropWindow, so the foreground is not
  // handed on window by window. The foreground window's owner is noted so the handover at the end
  // can prefer it.
  for (auto w = gServer->windows.begin(); w != gServer->windows.end();) {
    if (w->second.owner == fd) {
      if (gServer->foreground == w->first) {
        foregroundGone = true;
        leavingOwner = w->second.ownerWindow;
      }
      forgetWindow(w->first);
      w = gServer->windows.erase(w);
    } else {
      ++w;
    }
  }
  // The exchange waited on this client. Clearing it lets the final runSteps move on.
  if (gServer->exchange.pending && gServer->exchange.fd == fd) {
    gServer->exchange.pending = false;  // no answer will come: the next step follows
    gServer->exchange.fd = -1;
  }
  // Steps to this client are dropped, since nobody is left to send them to.
  for (auto step = gServer->steps.begin(); step != gServer->steps.end();)
    step = step->fd == fd ? gServer->steps.erase(step) : step + 1;
  // Sends to its windows are answered with ERROR_INVALID_WINDOW_HANDLE; sends it made stay, with
  // the sender marked gone.
  for (auto s = gServer->sends.begin(); s != gServer->sends.end();) {
    if (s->second.owner == fd) {
      auto sender = gServer->clients.find(s->second.sender);
      if (sender != gServer->clients.end()) {
        --sender->second.sends;
        reply(sender->second, s->second.request, ERROR_INVALID_WINDOW_HANDLE, 0);
      }
      s = gServer->sends.erase(s);
    } else {
      if (s->second.sender == fd) s->second.sender = -1;  // its reply is dropped when it comes
      ++s;
    }
  }
  // Its mutex handles are subtracted from the device-wide counts, and a name left with none is
  // erased.
  for (const auto& [name, count] : client.names) {
    auto n = gServer->names.find(name);
    if (n != gServer->names.end() && (n->second -= count) == 0) gServer->names.erase(n);
  }
  // Its children keep running, and their exits are still reaped, but no one is told of them.
  for (auto& [pid, creator] : gServer->children)
    if (creator == fd) creator = -1;
  // Its presenter tickets are dropped, so their Done input finds nothing to answer.
  for (auto t = gServer->tickets.begin(); t != gServer->tickets.end();)
    t = t->second.first == fd ? gServer->tickets.erase(t) : std::next(t);
  close(fd);
  gServer->clients.erase(it);
  // foreground is cleared first because the window is gone, so activate tells only the new window.
  if (foregroundGone) {
    const uint32_t gone = gServer->foreground;
    gServer->foreground = 0;
    activate(nextForeground(gone, leavingOwner), "exit");
  }
  // Sends the steps that the cleared exchange held back.
  runSteps();
}

// Refuses a client's frame: logged, and the client's connection closed.
void refuse(int fd, const char* reason) {
  // Logs with the client's pid, then closes it; a refusal always ends the connection.
  logLine("refused frame from pid " + std::to_string(gServer->clients[fd].pid) + ": " + reason);
  closeClient(fd);
}

bool crossesProcesses(uint32_t message) {
  // Only messages from WM_USER up and a few system messages may cross between processes; any other
  // is refused with ERROR_INVALID_PARAMETER.
  return message >= WM_USER || message == WM_NULL || message == WM_CLOSE || message == WM_DESTROY ||
         message == WM_COPYDATA;
}

// Spawns a program for a client; the CE error code, 0 with *pid when started.
uint32_t spawnProgram(const std::u16string& module, const std::u16string& commandLine, pid_t* pid) {
  std::u16string cePath = module;
  // A name that is not absolute is taken from \Windows, so "app.exe" becomes "\Windows\app.exe".
  if (cePath.empty() || (cePath[0] != u'\\' && cePath[0] != u'/')) cePath = u"\\Windows\\" + cePath;
  std::string host;
  // When the path cannot be mapped to the host, the error is the one it left as the last error.
  if (!vsCeFs_hostPath(cePath.c_str(), &host)) return GetLastError();
  struct stat st;
  if (stat(host.c_str(), &st) != 0) {
    if (errno == EACCES) return ERROR_ACCESS_DENIED;
    // A stat failure other than EACCES becomes file-not-found when the directory exists, and
    // path-not-found otherwise.
    const std::string directory = host.substr(0, host.rfind('/'));
    return stat(directory.c_str(), &st) == 0 ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND;
  }
  char magic[4] = {};
  const int file = open(host.c_str(), O_RDONLY | O_CLOEXEC);
  if (file < 0) return ERROR_ACCESS_DENIED;
  // Up to four bytes of the file decide its kind: an ELF image or a "#!" script.
  const ssize_t got = read(file, magic, sizeof magic);
  close(file);
  const bool elf = got == 4 && std::memcmp(magic,
                                           "\x7f"
                                           "ELF",
                                           4) == 0;
  const bool script = got >= 2 && magic[0] == '#' && magic[1] == '!';
  if (!S_ISREG(st.st_mode) || (!elf && !script)) return ERROR_BAD_EXE_FORMAT;
  if (access(host.c_str(), X_OK) != 0) return ERROR_ACCESS_DENIED;

  std::string cmd = vsCeCodepage_utf8(commandLine);
  const std::string moduleVar = "CE_MODULE=" + vsCeCodepage_utf8(cePath);
  const std::string rootVar = "CE_ROOT=" + gServer->root;
  std::vector<char*> env;
  // The server's environment is copied without CE_ROOT and CE_MODULE, and these are appended with
  // the server's root and the module's CE path.
  for (char** e = environ; *e != nullptr; ++e)
    if (std::strncmp(*e, "CE_ROOT=", 8) != 0 && std::strncmp(*e, "CE_MODULE=", 10) != 0) env.push_back(*e);
  env.push_back(const_cast<char*>(rootVar.c_str()));
  env.push_back(const_cast<char*>(moduleVar.c_str()));
  env.push_back(nullptr);
  // The host path, then the whole CE command line as a single argument.
  char* argv[] = {const_cast<char*>(host.c_str()), cmd.data(), nullptr};

  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  // The program reads /dev/null and writes its stdout and stderr to debug.log.
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_adddup2(&actions, gServer->debugLog, 1);
  posix_spawn_file_actions_adddup2(&actions, gServer->debugLog, 2);
  posix_spawnattr_t attributes;
  vsCeSpawn_initUnblocked(&attributes);
  const int error = posix_spawn(pid, host.c_str(), &actions, &attributes, argv, env.data());
  posix_spawnattr_destroy(&attributes);
  posix_spawn_file_actions_destroy(&actions);
  // Only ENOEXEC becomes ERROR_BAD_EXE_FORMAT; any other spawn error is ERROR_ACCESS_DENIED.
  if (error != 0) return error == ENOEXEC ? ERROR_BAD_EXE_FORMAT : ERROR_ACCESS_DENIED;
  logLine("spawn pid " + std::to_string(*pid) + " " + vsCeCodepage_utf8(cePath));
  return 0;
}

void reapChildren() {
  for (;;) {
    int status = 0;
    // WNOHANG: collects every child that has already ended and returns when none is left.
    const pid_t pid = waitpid(-1, &status, WNOHANG);
    if (pid <= 0) return;
    // A signal reports as 128 plus its number, the shell's convention: a SIGKILL gives 137.
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    logLine("exit pid " + std::to_string(pid) + " status " + std::to_string(code));
    auto it = gServer->children.find(pid);
    // A pid that is not among the children is only logged.
    if (it == gServer->children.end()) continue;
    // A creator that closed (-1) is not found, so the exit is not reported.
    auto creator = gServer->clients.find(it->second);
    if (creator != gServer->clients.end()) {
      Frame f{FrameKind::ProcessExited, 0, {}};
      queueFrame(creator->second, f.u32(static_cast<uint32_t>(pid)).u32(static_cast<uint32_t>(code)));
    }
    gServer->children.erase(it);
  }
}

Frame windowInfo(uint32_t hwnd, const Window& w, uint32_t request) {
  Frame f{FrameKind::WindowInfo, request, {}};
  // Words: handle, pid, thread, visible, and whether it is the foreground window; then position
  // and size; then class and title.
  f.u32(hwnd).u32(static_cast<uint32_t>(w.pid)).u32(w.tid).u32(w.visible).u32(hwnd == gServer->foreground);
  f.u32(static_cast<uint32_t>(w.x)).u32(static_cast<uint32_t>(w.y));
  f.u32(static_cast<uint32_t>(w.cx)).u32(static_cast<uint32_t>(w.cy));
  return std::move(f.str(w.className).str(w.title));
}

bool validSize(int32_t cx, int32_t cy) {
  // The size must not be negative and must not pass kMaxWindowSize.
  return cx >= 0 && cy >= 0 && cx <= kMaxWindowSize && cy <= kMaxWindowSize;
}

// Whether a ShowWindow command activates a top-level window.
bool showActivates(uint32_t command) {
  const auto c = static_cast<int>(command);
  // Every command but these four activates a top-level window it shows.
  return c != SW_HIDE && c != SW_SHOWNA && c != SW_SHOWNOACTIVATE && c != SW_MINIMIZE;
}

void listWindows(Client& client, uint32_t request) {
  // One WindowInfo frame per window under the request's id, then a reply with the count: three
  // windows give three frames and the value 3.
  for (const auto& [hwnd, w] : gServer->windows) queueFrame(client, windowInfo(hwnd, w, request));
  reply(client, request, 0, static_cast<int64_t>(gServer->windows.size()));
}

// Handles one frame of a client; false when the client was refused.
bool handle(int fd, Frame& f) {
  // The client exists, since frames come only from accepted sockets; operator[] would otherwise
  // insert an empty one.
  Client& client = gServer->clients[fd];
  const uint32_t request = f.requestId;
  // Frames that can change the screen mark it changed before they are checked, so a refused frame
  // also marks it.
  switch (f.kind) {
    case FrameKind::RegisterWindow:
    case FrameKind::DestroyWindow:
    case FrameKind::ShowWindow:
    case FrameKind::MoveWindow:
    case FrameKind::Pixels:
    case FrameKind::SetForegroundWindow:
    case FrameKind::Key:
    case FrameKind::Pointer:
      gServer->dirty = true;
      break;
    default:
      break;
  }
  switch (f.kind) {
    case FrameKind::RegisterWindow: {
      // The quota is answered, not refused; the client keeps its connection.
      if (client.windows >= kMaxClientWindows) {
        reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
        return true;
      }
      // Words: thread, style, exStyle, parent, owner window, visible, then x, y, cx, cy, class and
      // title; a new window starts enabled.
      Window w{fd,
               client.pid,
               f.u32At(0),
               f.u32At(1),
               f.u32At(2),
               f.u32At(3) & ~1u,
               f.u32At(4) & ~1u,
               f.u32At(5) != 0,
               true,
               static_cast<int32_t>(f.u32At(6)),
               static_cast<int32_t>(f.u32At(7)),
               static_cast<int32_t>(f.u32At(8)),
               static_cast<int32_t>(f.u32At(9)),
               f.fields[10].text,
               f.fields[11].text,
               {}};
      if (!validSize(w.cx, w.cy)) {
        reply(client, request, ERROR_INVALID_PARAMETER, 0);
        return true;
      }
      const Window* owner = windowOf(w.ownerWindow);
      // A window owned by another client's window counts as having no owner.
      if (owner == nullptr || owner->owner != fd) w.ownerWindow = 0;  // a foreign owner counts as none
      const uint32_t hwnd = gServer->nextWindow;
      gServer->nextWindow += 4;
      gServer->windows[hwnd] = w;
      ++client.windows;
      // The reply is queued before any Activate, so the client learns the handle before its thread
      // is told of activating it.
      reply(client, request, 0, hwnd);
      // Child windows stay out of the z-order; they never compose as layers or take the
      // foreground.
      if (isTopLevel(w)) {
        gServer->zorder.push_back(hwnd);
        if (w.visible && activatable(hwnd)) activate(activationTarget(hwnd), "create");
      }
      return true;
    }
    case FrameKind::DestroyWindow:
    case FrameKind::SetWindowText:
    case FrameKind::ShowWindow: {
      const uint32_t hwnd = f.u32At(0) & ~1u;
      Window* w = windowOf(hwnd);
      if (w == nullptr) {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, 0);
        return true;
      }
      // ShowWindow on another client's window goes to that window's client as a ShowRequest (send
      // id, window, thread, command). That client answers with a SendReply, which replies to this
      // request.
      if (w->owner != fd && f.kind == FrameKind::ShowWindow) {
        // Done by the owning thread; answered as a send.
        if (client.sends >= kMaxClientSends) {
          reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
          return true;
        }
        const uint32_t sendId = gServer->nextSend++;
        Frame show{FrameKind::ShowRequest, 0, {}};
        if (!queueFrame(gServer->clients[w->owner], show.u32(sendId).u32(hwnd).u32(w->tid).u32(f.u32At(1)))) {
          reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
          return true;
        }
        gServer->sends[sendId] = PendingSend{fd, request, w->owner, hwnd};
        ++client.sends;
        return true;
      }
      // DestroyWindow and SetWindowText apply only to the client's own windows; a foreign handle
      // ends the connection.
      if (w->owner != fd) {
        refuse(fd, "window of another process");
        return false;
      }
      int64_t value = 0;
      if (f.kind == FrameKind::DestroyWindow) {
        // The reply is queued before dropWindow, so the client hears of its destroy before any
        // activation change that follows it.
        reply(client, request, 0, 0);
        dropWindow(hwnd);
        return true;
      }
      if (f.kind == FrameKind::SetWindowText) {
        w->title = f.fields[1].text;
        // A new title changes the screen only when the task bar shows it, which is the case for
        // the foreground window.
        gServer->dirty = gServer->dirty || windowOf(gServer->foreground) == w;
        reply(client, request, 0, 0);
        return true;
      }
      const uint32_t command = f.u32At(1);
      value = w->visible;
      // Any command but SW_HIDE makes the window visible. The reply value is whether it was
      // visible before.
      w->visible = static_cast<int>(command) != SW_HIDE;
      reply(client, request, 0, value);
      // Showing or hiding a child window never moves the foreground.
      if (!isTopLevel(*w)) return true;
      if (!w->visible)
        foregroundLeaves(hwnd, w->ownerWindow, "hide");
      else if (showActivates(command) && activatable(hwnd))
        activate(activationTarget(hwnd), "show");
      return true;
    }
    case FrameKind::MoveWindow: {
      const uint32_t hwnd = f.u32At(0) & ~1u;
      Window* w = windowOf(hwnd);
      if (w == nullptr) {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, 0);
        return true;
      }
      if (w->owner != fd) {
        refuse(fd, "window of another process");
        return false;
      }
      const auto cx = static_cast<int32_t>(f.u32At(3));
      const auto cy = static_cast<int32_t>(f.u32At(4));
      if (!validSize(cx, cy)) {
        reply(client, request, ERROR_INVALID_PARAMETER, 0);
        return true;
      }
      // A new size keeps the overlapping top-left part of the picture and zeroes the rest: 100 x
      // 50 resized to 80 x 60 keeps rows 0 to 49 and columns 0 to 79.
      if (!w->picture.empty() && (cx != w->cx || cy != w->cy)) {
        // The picture keeps the overlap.
        const size_t bytes = static_cast<size_t>(cx) * static_cast<size_t>(cy) * 2;
        // The quota counts the client's pictures with this picture's old bytes replaced by the
        // new.
        if (client.pictureBytes - w->picture.size() * 2 + bytes > kMaxClientPictureBytes) {
          reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
          return true;
        }
        std::vector<uint16_t> resized(static_cast<size_t>(cx) * static_cast<size_t>(cy), 0);
        for (int32_t y = 0; y < cy && y < w->cy; ++y)
          for (int32_t x = 0; x < cx && x < w->cx; ++x)
            resized[static_cast<size_t>(y) * cx + x] = w->picture[static_cast<size_t>(y) * w->cx + x];
        client.pictureBytes = client.pictureBytes - w->picture.size() * 2 + bytes;
        w->picture = std::move(resized);
      }
      // Words 1 and 2 are the new position. A window without a picture only takes the new numbers.
      w->x = static_cast<int32_t>(f.u32At(1));
      w->y = static_cast<int32_t>(f.u32At(2));
      w->cx = cx;
      w->cy = cy;
      reply(client, request, 0, 1);
      return true;
    }
    case FrameKind::Pixels: {
      Window* w = windowOf(f.u32At(0));
      if (w == nullptr) {
        refuse(fd, "pixels for an unknown window");
        return false;
      }
      if (w->owner != fd) {
        refuse(fd, "window of another process");
        return false;
      }
      // 64-bit sums cannot wrap: x 0xFFFFFFFF plus cx 2 fails the bound check.
      const uint64_t x = f.u32At(1), y = f.u32At(2), cx = f.u32At(3), cy = f.u32At(4);
      const std::vector<uint8_t>& bytes = f.fields[5].bytes;
      if (x + cx > static_cast<uint64_t>(w->cx) || y + cy > static_cast<uint64_t>(w->cy)) {
        refuse(fd, "pixels outside the window's picture");
        return false;
      }
      // Each pixel takes two little-endian bytes, row after row of the rectangle.
      if (bytes.size() != cx * cy * 2) {
        refuse(fd, "pixel bytes disagree with the rectangle");
        return false;
      }
      // The picture is allocated, zero-filled, on the window's first pixels, and counted against
      // the client's quota.
      if (w->picture.empty()) {
        const size_t size = static_cast<size_t>(w->cx) * static_cast<size_t>(w->cy) * 2;
        if (client.pictureBytes + size > kMaxClientPictureBytes) {
          reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
          return true;
        }
        client.pictureBytes += size;
        w->picture.assign(size / 2, 0);
      }
      size_t at = 0;
      for (uint64_t row = y; row < y + cy; ++row) {
        for (uint64_t col = x; col < x + cx; ++col, at += 2)
          w->picture[row * static_cast<uint64_t>(w->cx) + col] =
              static_cast<uint16_t>(bytes[at] | bytes[at + 1] << 8);
      }
      reply(client, request, 0, 1);
      return true;
    }
    case FrameKind::EnableWindow: {
      Window* w = windowOf(f.u32At(0));
      if (w == nullptr) {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, 0);
        return true;
      }
      // The reply value is whether the window was disabled before.
      const bool wasDisabled = !w->enabled;
      w->enabled = f.u32At(1) != 0;
      reply(client, request, 0, wasDisabled);
      return true;
    }
    case FrameKind::Key: {
      // A key already down (held or released) whose press took its window
      // away, a box on its way in, finds no foreground window: as on the
      // device, it goes nowhere. A press with no window to take it is an
      // error.
      if (f.u32At(0) != 0)
        home();
      else if (!deviceKey(f.u32At(1), f.u32At(2)) && (f.u32At(2) & kKeyRepeatBit) == 0) {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, 0);
        return true;
      }
      // Home and delivered keys are answered only after the changes they set off are done.
      replyBehindChanges(fd, request, 0, 0);
      return true;
    }
    case FrameKind::Pointer: {
      // Words: screen x, screen y, and the action (0 tap, 1 down, 2 up, 3 move).
      pointer(static_cast<int32_t>(f.u32At(0)), static_cast<int32_t>(f.u32At(1)), f.u32At(2));
      replyBehindChanges(fd, request, 0, 0);
      return true;
    }
    case FrameKind::FullScreen: {
      Window* w = windowOf(f.u32At(0));
      if (w == nullptr) {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, 0);
        return true;
      }
      if (w->owner != fd) {
        refuse(fd, "window of another process");
        return false;
      }
      const uint32_t flags = f.u32At(1);
      // The show flags are applied after the hide flags, so a request with both shows.
      if ((flags & SHFS_HIDETASKBAR) != 0) w->hidesTaskBar = true;
      if ((flags & SHFS_SHOWTASKBAR) != 0) w->hidesTaskBar = false;
      if ((flags & SHFS_HIDESTARTICON) != 0) w->hidesStartIcon = true;
      if ((flags & SHFS_SHOWSTARTICON) != 0) w->hidesStartIcon = false;
      gServer->dirty = true;
      reply(client, request, 0, 1);
      return true;
    }
    case FrameKind::SetCursor:
      // Cursor values run from 0 to 2; any higher value is refused.
      if (f.u32At(0) > kWaitCursor) {
        refuse(fd, "unknown cursor");
        return false;
      }
      client.cursor = f.u32At(0);
      gServer->dirty = true;
      reply(client, request, 0, 0);
      return true;
    case FrameKind::Screenshot: {
      // Forces the composite up to date even when nobody else looks at the screen.
      compose(true);
      const bool written = vsCeScreenshot_write(vsCeCodepage_utf8(f.fields[0].text), gServer->screen,
                                                kScreenWidth, kScreenHeight);
      // Any failure to write the PNG answers ERROR_ACCESS_DENIED.
      reply(client, request, written ? 0 : ERROR_ACCESS_DENIED, 0);
      return true;
    }
    case FrameKind::PresentedScreenshot:
    case FrameKind::HostEvent: {
      if (gServer->presenter == nullptr) {
        reply(client, request, ERROR_NOT_SUPPORTED, 0);
        return true;
      }
      // The ticket ties the presenter's later Done input to this client and request; the answer
      // waits until then.
      const uint32_t ticket = gServer->nextTicket++;
      if (f.kind == FrameKind::PresentedScreenshot) {
        compose();  // the presenter shows this composite before it reads back
        gServer->presenter->readBack(ticket, vsCeCodepage_utf8(f.fields[0].text));
      } else if (!gServer->presenter->inject(f.u32At(0), f.u32At(1), f.u32At(2), f.u32At(3),
                                             static_cast<int32_t>(f.u32At(4)),
                                             static_cast<int32_t>(f.u32At(5)), ticket)) {
        reply(client, request, ERROR_INVALID_PARAMETER, 0);
        return true;
      }
      gServer->tickets[ticket] = {fd, request};
      return true;
    }
    case FrameKind::WaitScreen: {
      // Word 0 is the timeout in ms. The low three bits of word 1 are the screen flags, and its
      // bits 8-31 the quiet time: 0x1F404 asks for a quiet screen of 500 ms.
      Waiter w{fd, request, 0, {}, {}, after(f.u32At(0)), f.u32At(1) & 7, kQuietScreenMs, {}};
      if ((f.u32At(1) >> 8) != 0) w.quietMs = static_cast<long>(f.u32At(1) >> 8);
      // Narrow pixels pack the index into a word's top half; wide ones (flag
      // 8) give it a word of its own, so every row can be named.
      const std::vector<uint8_t>& bytes = f.fields[3].bytes;
      const bool wide = (f.u32At(1) & 8) != 0;
      const size_t entry = wide ? 8 : 4;
      // Pixels come in 4-byte entries, or 8-byte entries with flag 8; a list of any other length
      // is refused.
      if (bytes.size() % entry != 0) {
        refuse(fd, "pixel list not in words");
        return false;
      }
      const auto wordAt = [&bytes](size_t i) {
        return bytes[i] | bytes[i + 1] << 8 | bytes[i + 2] << 16 | static_cast<uint32_t>(bytes[i + 3]) << 24;
      };
      for (size_t i = 0; i < bytes.size(); i += entry) {
        // A narrow entry holds the index in its top half and the colour in the bottom half, so its
        // index stays below 65536; a wide one holds the index and the colour in two words.
        const uint32_t index = wide ? wordAt(i) : wordAt(i) >> 16;
        const uint32_t colour = wide ? wordAt(i + 4) : wordAt(i) & 0xFFFF;
        // A colour above 0xFFFF can come only from a wide entry.
        if (index >= kScreenPixels || colour > 0xFFFF) {
          reply(client, request, ERROR_INVALID_PARAMETER, 0);
          return true;
        }
        w.pixels.emplace_back(index, static_cast<uint16_t>(colour));
      }
      // With flag 2, the named PNG adds a pixel entry for every screen pixel; a file missing or of
      // the wrong size answers ERROR_FILE_NOT_FOUND.
      if ((w.screenFlags & 2) != 0) {
        std::vector<uint16_t> picture;
        std::string error;
        if (!vsCeScreenshot_read(vsCeCodepage_utf8(f.fields[2].text), kScreenWidth, kScreenHeight, &picture,
                                 &error)) {
          reply(client, request, ERROR_FILE_NOT_FOUND, 0);
          return true;
        }
        for (uint32_t i = 0; i < picture.size(); ++i) w.pixels.emplace_back(i, picture[i]);
      }
      // A wait with no flag waits for its pixels. The request gets no reply here; checkWaiters
      // answers it.
      if (w.screenFlags == 0) w.screenFlags = 1;
      gServer->waiters.push_back(std::move(w));
      return true;
    }
    case FrameKind::ActivateDone:
      if (!exchangeAnswered(fd, f.u32At(0))) {
        refuse(fd, "activation answer not owed");
        return false;
      }
      return true;
    case FrameKind::SetForegroundWindow: {
      uint32_t hwnd = f.u32At(0) & ~1u;
      const Window* w = windowOf(hwnd);
      // A child activates its top-level window; the climb stops at a window whose parent is
      // unknown.
      while (w != nullptr && !isTopLevel(*w) && windowOf(w->parent) != nullptr) {
        hwnd = w->parent;  // a child activates its top-level window
        w = windowOf(hwnd);
      }
      if (w == nullptr) {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, gServer->foreground);
        return true;
      }
      const uint32_t previous = gServer->foreground;
      // The reply gives the previous foreground window, even when the window cannot be activated
      // and nothing changes.
      reply(client, request, 0, previous);
      if (activatable(hwnd)) activate(activationTarget(hwnd), "activate");
      return true;
    }
    case FrameKind::FindWindow:
      // Bits 0 and 1 of word 0 become match flags 2 (class) and 4 (title): 1 compares the class
      // only, 3 both.
      reply(client, request, 0, findNewest((f.u32At(0) & 3) << 1, f.fields[1].text, f.fields[2].text));
      return true;
    case FrameKind::QueryWindow: {
      const uint32_t hwnd = f.u32At(0) & ~1u;
      if (const Window* w = windowOf(hwnd)) {
        queueFrame(client, windowInfo(hwnd, *w, request));
        reply(client, request, 0, hwnd);
      } else {
        reply(client, request, ERROR_INVALID_WINDOW_HANDLE, 0);
      }
      return true;
    }
    case FrameKind::PostMessage:
    case FrameKind::SendMessage: {
      const bool send = f.kind == FrameKind::SendMessage;
      const uint32_t hwnd = f.u32At(0) & ~1u;
      const uint32_t message = f.u32At(1);
      // For a send, word 4 (cbData) must equal the byte count of field 5.
      if (send && f.u32At(4) != f.fields[5].bytes.size()) {
        refuse(fd, "cbData disagrees with the bytes");
        return false;
      }
      if (send && message != WM_COPYDATA && f.u32At(4) != 0) {
        refuse(fd, "data with a message that carries none");
        return false;
      }
      uint32_t status = 0;
      // The checks run in order and the first failure answers; only a message that passes them all
      // is looked up.
      if (!crossesProcesses(message))
        status = ERROR_INVALID_PARAMETER;
      else if (message == WM_COPYDATA && !send)
        status = ERROR_MESSAGE_SYNC_ONLY;
      else if (send && f.u32At(4) > kMaxCopyDataBytes)
        status = ERROR_INVALID_PARAMETER;
      else if (send && client.sends >= kMaxClientSends)
        status = ERROR_NOT_ENOUGH_QUOTA;
      const Window* w = status == 0 ? windowOf(hwnd) : nullptr;
      if (status == 0 && w == nullptr) status = ERROR_INVALID_WINDOW_HANDLE;
      if (status != 0) {
        reply(client, request, status, 0);
        return true;
      }
      // Posts carry send id 0 and expect no answer.
      const uint32_t sendId = send ? gServer->nextSend++ : 0;
      Frame deliver{FrameKind::Deliver, 0, {}};
      // Words: send id, window, thread, message, two 64-bit parameters, then the data length and
      // bytes (empty for a post).
      deliver.u32(sendId).u32(hwnd).u32(w->tid).u32(message).i64(f.i64At(2)).i64(f.i64At(3));
      if (send)
        deliver.u32(f.u32At(4)).bin(std::move(f.fields[5].bytes));
      else
        deliver.u32(0).bin({});
      const int owner = w->owner;
      // A full backlog at the window's client answers the sender with the quota error.
      if (!queueFrame(gServer->clients[owner], deliver)) {
        reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
        return true;
      }
      if (send) {
        gServer->sends[sendId] = PendingSend{fd, request, owner, hwnd};
        ++client.sends;
      } else {
        // A post is answered at once; a send waits for the owner's SendReply.
        reply(client, request, 0, 1);
      }
      return true;
    }
    case FrameKind::SendReply: {
      auto it = gServer->sends.find(f.u32At(0));
      // The id must be pending and given to this client. Entries whose sender is gone are still
      // accepted here.
      if (it == gServer->sends.end() || it->second.owner != fd) {
        refuse(fd, "reply to a send it was not given");
        return false;
      }
      auto sender = gServer->clients.find(it->second.sender);
      // A sender that closed is not found, and the answer is dropped.
      if (sender != gServer->clients.end()) {
        --sender->second.sends;
        reply(sender->second, it->second.request, 0, f.i64At(1));
      }
      gServer->sends.erase(it);
      return true;
    }
    case FrameKind::CreateMutex: {
      const std::u16string& name = f.fields[0].text;
      // Only new names count against kMaxClientNames; a name the client already holds is always
      // taken again.
      if (client.names.find(name) == client.names.end() && client.names.size() >= kMaxClientNames) {
        reply(client, request, ERROR_NOT_ENOUGH_QUOTA, 0);
        return true;
      }
      // ERROR_ALREADY_EXISTS when any handle to the name exists, even one of this same client.
      const bool existed = gServer->names[name]++ > 0;
      ++client.names[name];
      reply(client, request, existed ? ERROR_ALREADY_EXISTS : 0, 0);
      return true;
    }
    case FrameKind::CloseMutex: {
      auto own = client.names.find(f.fields[0].text);
      // Closing a name the client holds no handle to ends its connection.
      if (own == client.names.end()) {
        refuse(fd, "close of a name it does not hold");
        return false;
      }
      if (--own->second == 0) client.names.erase(own);
      auto n = gServer->names.find(f.fields[0].text);
      if (n != gServer->names.end() && --n->second == 0) gServer->names.erase(n);
      reply(client, request, 0, 0);
      return true;
    }
    case FrameKind::CreateProcess: {
      pid_t pid = 0;
      const uint32_t status = spawnProgram(f.fields[0].text, f.fields[1].text, &pid);
      // The child is recorded under its creator, so its exit is reported to that client.
      if (status == 0) gServer->children[pid] = fd;
      reply(client, request, status, pid);
      return true;
    }
    case FrameKind::ListWindows:
      listWindows(client, request);
      return true;
    case FrameKind::DeviceEvent:
      if (const char* reason = deviceEvent(client, f); reason != nullptr) {
        refuse(fd, reason);
        return false;
      }
      reply(client, request, 0, 0);
      return true;
    case FrameKind::DeviceState: {
      Frame info{FrameKind::DeviceStateInfo, request, {}};
      // Words: backlight hold count, vibrator on, foreground window, call shown.
      info.u32(gServer->backlight).u32(gServer->vibrators > 0).u32(gServer->foreground).u32(gServer->calling);
      queueFrame(client, info);
      reply(client, request, 0, 0);
      return true;
    }
    case FrameKind::WaitWindow: {
      // Word 0 holds the four match flags, word 1 the timeout in ms, fields 2 and 3 the class and
      // title.
      Waiter w{fd, request, f.u32At(0) & 15, f.fields[2].text, f.fields[3].text, {}, 0, kQuietScreenMs, {}};
      clock_gettime(CLOCK_MONOTONIC, &w.deadline);
      const uint32_t ms = f.u32At(1);
      w.deadline.tv_sec += ms / 1000;
      w.deadline.tv_nsec += static_cast<long>(ms % 1000) * 1000000L;
      if (w.deadline.tv_nsec >= 1000000000L) {
        ++w.deadline.tv_sec;
        w.deadline.tv_nsec -= 1000000000L;
      }
      // Answered later by checkWaiters, like a screen wait.
      gServer->waiters.push_back(std::move(w));
      return true;
    }
    case FrameKind::Stop:
      // The loop stops at the top of its next round.
      gServer->stopping = true;
      return true;
    default:
      // An unknown kind ends the connection.
      refuse(fd, "a kind the server does not take");
      return false;
  }
}

// Input of the presenter, in the order of the host's events.
void presenterInput() {
  // Presenter input comes in the order of the host's events.
  for (const CePresenterInput& in : gServer->presenter->take()) {
    switch (in.kind) {
      case CePresenterInput::Key:
        deviceKey(in.a, in.b);
        break;
      case CePresenterInput::Home:
        home();
        break;
      case CePresenterInput::Pointer:
        pointer(static_cast<int32_t>(in.a), static_cast<int32_t>(in.b), in.c);
        break;
      case CePresenterInput::Stop:
        gServer->stopping = true;
        break;
      case CePresenterInput::Done: {
        auto t = gServer->tickets.find(in.a);
        if (t != gServer->tickets.end()) {
          // The presenter's result becomes the reply's status, sent behind the pending changes
          // like any other control reply.
          replyBehindChanges(t->second.first, t->second.second, in.b, 0);
          gServer->tickets.erase(t);
        }
        break;
      }
    }
    // Everything but Done can change the screen.
    gServer->dirty = gServer->dirty || in.kind != CePresenterInput::Done;
  }
}

void readClient(int fd) {
  // One byte more than a frame may have, so an overlong datagram shows.
  static std::vector<uint8_t> buffer(kMaxFrameBytes + 1);
  for (;;) {
    // With MSG_TRUNC, n is the datagram's full length even when it was cut.
    const ssize_t n = recv(fd, buffer.data(), buffer.size(), MSG_DONTWAIT | MSG_TRUNC);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return;
    // n = 0 means the peer closed; any other error also ends the connection.
    if (n <= 0) {
      closeClient(fd);
      return;
    }
    Frame frame;
    const char* reason = nullptr;
    if (!vsCeIpc_decode(buffer.data(), static_cast<size_t>(n), &frame, &reason)) {
      refuse(fd, reason);
      return;
    }
    // After a refusal the socket is closed, so the reading stops.
    if (!handle(fd, frame)) return;
  }
}

void writeClient(int fd) {
  Client& client = gServer->clients[fd];
  while (!client.out.empty()) {
    const std::vector<uint8_t>& bytes = client.out.front();
    // A seqpacket socket takes the whole frame or none. MSG_NOSIGNAL keeps a closed peer from
    // raising SIGPIPE.
    const ssize_t n = send(fd, bytes.data(), bytes.size(), MSG_DONTWAIT | MSG_NOSIGNAL);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A full socket waits for poll's POLLOUT; the loop's flush skips this client until then.
      client.full = true;
      return;
    }
    if (n < 0) {
      closeClient(fd);
      return;
    }
    client.outBytes -= bytes.size();
    client.out.pop_front();
  }
}

void acceptClients() {
  for (;;) {
    const int fd = accept4(gServer->listener, nullptr, nullptr, SOCK_NONBLOCK | SOCK_CLOEXEC);
    if (fd < 0) return;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    // The peer's pid comes from the socket's credentials; it appears only in logs and window info.
    getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &credentials, &size);
    Client& client = gServer->clients[fd];
    client.fd = fd;
    client.pid = credentials.pid;
    gServer->served = true;
    logLine("connect pid " + std::to_string(client.pid));
  }
}

// Under the start lock: true when the server should end (served, no
// connection or child left after accepting those pending).
bool idleToEnd(int lock) {
  // Blocks for the lock, retrying when a signal interrupts it.
  while (flock(lock, LOCK_EX) != 0 && errno == EINTR) {
  }
  // Connections already waiting are accepted under the lock, so they keep the server from ending.
  // When this returns false, the caller unlocks and goes on; on true, the lock stays held until
  // the end of runServer.
  acceptClients();
  return gServer->clients.empty() && gServer->children.empty();
}

void stopChildren() {
  // Each child gets SIGTERM, then up to two seconds to exit, reaped as the signalfd reports
  // SIGCHLD.
  for (const auto& [pid, creator] : gServer->children) kill(pid, SIGTERM);
  timespec deadline;
  clock_gettime(CLOCK_MONOTONIC, &deadline);
  deadline.tv_sec += 2;
  while (!gServer->children.empty()) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long left = (deadline.tv_sec - now.tv_sec) * 1000 + (deadline.tv_nsec - now.tv_nsec) / 1000000;
    if (left <= 0) break;
    pollfd p{gServer->signals, POLLIN, 0};
    if (poll(&p, 1, static_cast<int>(left)) > 0) {
      signalfd_siginfo info;
      // Drains the signalfd before reaping, so the next poll waits for new signals.
      while (read(gServer->signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
      }
      reapChildren();
    }
  }
  // Children still running are killed and waited for without WNOHANG, and logged with status 137.
  for (const auto& [pid, creator] : gServer->children) kill(pid, SIGKILL);
  while (!gServer->children.empty()) {
    int status = 0;
    const pid_t pid = waitpid(-1, &status, 0);
    if (pid < 0) break;
    logLine("exit pid " + std::to_string(pid) + " status " + std::to_string(128 + SIGKILL));
    gServer->children.erase(pid);
  }
}

// The signals the server takes through its signalfd, blocked in every thread.
sigset_t serverSignals() {
  // The signals are blocked in the thread that blocks them, and read through the signalfd instead.
  sigset_t mask;
  sigemptyset(&mask);
  sigaddset(&mask, SIGCHLD);
  sigaddset(&mask, SIGTERM);
  sigaddset(&mask, SIGINT);
  return mask;
}

int runServer(Server& server, int readyPipe, bool foreground) {
  gServer = &server;
  const std::string ceDirectory = server.root + "/.ce";
  // Both logs and the start lock live in the root's .ce directory, open for the server's whole
  // run.
  server.log = open((ceDirectory + "/device.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  server.debugLog =
      open((ceDirectory + "/debug.log").c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
  const int lock = open((ceDirectory + "/device.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
  if (server.log < 0 || server.debugLog < 0 || lock < 0) {
    std::fprintf(stderr, "cedevice serve: cannot open %s\n", ceDirectory.c_str());
    return 1;
  }
  const sigset_t mask = serverSignals();
  // Signals are blocked before the signalfd is made, so none is delivered the usual way in
  // between.
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  server.signals = signalfd(-1, &mask, SFD_NONBLOCK | SFD_CLOEXEC);
  // SIGPIPE is ignored, so a closed peer makes a send fail instead of ending the server.
  signal(SIGPIPE, SIG_IGN);

  int directory = -1;
  const std::string path = vsCeIpc_socketPath(server.root, &directory);
  server.listener = socket(AF_UNIX, SOCK_SEQPACKET | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  // The socket path must fit sun_path with its terminator.
  if (path.empty() || path.size() >= sizeof address.sun_path || server.listener < 0) {
    std::fprintf(stderr, "cedevice serve: no socket for %s\n", ceDirectory.c_str());
    return 1;
  }
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  // umask 0077 makes bind create the socket readable and writable only by its owner.
  const mode_t previous = umask(0077);
  int bound = bind(server.listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  // When the path is in use, a probe connection decides. If it connects, another server is running
  // and the bind stays failed; otherwise the socket is left over and is replaced.
  if (bound != 0 && errno == EADDRINUSE) {
    // A socket nobody answers on is what a killed server leaves behind.
    const int probe = vsCeIpc_connectRoot(server.root);
    if (probe >= 0) {
      close(probe);
    } else {
      unlink(path.c_str());
      bound = bind(server.listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    }
  }
  umask(previous);
  if (bound != 0 || listen(server.listener, 64) != 0) {
    std::fprintf(stderr, "cedevice serve: cannot listen on %s: %s\n", path.c_str(), std::strerror(errno));
    return 1;
  }
  chmod((ceDirectory + "/device.sock").c_str(), 0600);
  if (directory >= 0) close(directory);
  logLine("start pid " + std::to_string(getpid()));
  if (foreground) {
    std::printf("ready\n");
    std::fflush(stdout);
  }
  // Sends the starter "r" and closes the pipe, the signal that the server listens.
  if (readyPipe >= 0) {
    const char ready = 'r';
    if (write(readyPipe, &ready, 1) < 0) {
      // The starter sees the pipe close instead.
    }
    close(readyPipe);
  }

  // Reused each round: the loop allocates nothing of its own.
  std::vector<pollfd> polled;
  std::vector<int> fds;
  for (;;) {
    // On stopping, children are stopped first, then the frames still queued are flushed once.
    if (server.stopping) {
      logLine("stop");
      stopChildren();
      for (auto& [fd, client] : server.clients) writeClient(fd);
      break;
    }
    // The server ends when it has served and no connection, child or presenter is left; the check
    // holds the start lock.
    if (server.served && server.clients.empty() && server.children.empty() && server.presenter == nullptr) {
      if (idleToEnd(lock)) break;
      flock(lock, LOCK_UN);
    }
    polled.clear();
    // Slots 0 to 2 are always the listener, the signals and the presenter's wake fd (-1, which
    // poll skips, without one); the clients follow from slot 3.
    polled.push_back({server.listener, POLLIN, 0});
    polled.push_back({server.signals, POLLIN, 0});
    polled.push_back({server.presenter != nullptr ? server.presenter->wakeFd() : -1, POLLIN, 0});
    for (const auto& [fd, client] : server.clients)
      polled.push_back({fd, static_cast<short>(POLLIN | (client.out.empty() ? 0 : POLLOUT)), 0});
    int timeout = -1;
    if (!server.waiters.empty() || server.exchange.pending || server.calling) {
      // The timeout is the soonest due time among the exchange, the call and each wait's deadline
      // or quiet end: a wait with 250 ms left, an exchange with 1200 ms left and no call give 251.
      long soonest = server.exchange.pending ? msUntil(server.exchange.deadline) : 0x7FFFFFFF;
      if (server.calling && msUntil(server.callEnds) < soonest) soonest = msUntil(server.callEnds);
      for (const Waiter& w : server.waiters) {
        long left = msUntil(w.deadline);
        if ((w.screenFlags & 4) != 0) {
          const long quiet = msUntil(quietEnd(w));
          left = quiet < left ? quiet : left;
        }
        soonest = left < soonest ? left : soonest;
      }
      // One millisecond is added so poll wakes after the moment and not just before; a past due
      // time polls without waiting.
      timeout = static_cast<int>(soonest < 0 ? 0 : soonest + 1);
    }
    const int ready = poll(polled.data(), polled.size(), timeout);
    // An error other than EINTR ends the loop.
    if (ready < 0 && errno != EINTR) break;
    if (polled[1].revents != 0) {
      signalfd_siginfo info;
      while (read(server.signals, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
        if (info.ssi_signo == SIGTERM || info.ssi_signo == SIGINT) server.stopping = true;
      }
      reapChildren();
    }
    if (polled[2].revents != 0) presenterInput();
    for (size_t i = 3; i < polled.size(); ++i) {
      // Handling an earlier slot may have closed this client.
      if (server.clients.find(polled[i].fd) == server.clients.end()) continue;
      if ((polled[i].revents & POLLOUT) != 0) {
        server.clients[polled[i].fd].full = false;
        writeClient(polled[i].fd);
      }
      // The write may have closed it too.
      if (server.clients.find(polled[i].fd) == server.clients.end()) continue;
      if ((polled[i].revents & (POLLIN | POLLHUP | POLLERR)) != 0) readClient(polled[i].fd);
    }
    // New clients are accepted after this round's polled clients were served.
    if (polled[0].revents != 0) acceptClients();
    // Timeouts and the call first, then compose, so checkWaiters reads a current composite.
    checkExchangeTimeout();
    checkCallShown();
    compose();
    // Frames queued while handling go out at once where the socket takes
    // them; a full socket waits for poll's word that it is writable.
    fds.clear();
    // The fds are collected first because writeClient may close a client and erase it from the
    // map.
    for (const auto& [fd, client] : server.clients)
      if (!client.out.empty() && !client.full) fds.push_back(fd);
    for (int fd : fds) writeClient(fd);
    checkWaiters(true);
  }
  // Removes the socket file, so the next start binds without probing.
  unlink(path.c_str());
  for (auto& [fd, client] : server.clients) close(fd);
  flock(lock, LOCK_UN);
  close(lock);
  return 0;
}

// With a presenter, SDL keeps the main thread and the server loop runs on a
// second one; the signals the loop takes are blocked in both. A display
// that cannot open ends it with SDL's error, written to the starter's pipe
// when detached.
int serveOn(Server& server, int readyPipe, bool foreground, bool sdl) {
  // Without SDL, the loop runs on this thread.
  if (!sdl) return runServer(server, readyPipe, foreground);
  const sigset_t mask = serverSignals();
  // Blocked here first, so the second thread starts with these signals blocked and the main thread
  // never takes them.
  pthread_sigmask(SIG_BLOCK, &mask, nullptr);
  CePresenter presenter;
  std::string error;
  if (!presenter.open(vsCePresenter_scale(), &error)) {
    const std::string text = "cedevice serve: " + error + "\n";
    // A detached server tells the starter through the pipe; a foreground one writes to stderr.
    if (write(readyPipe >= 0 ? readyPipe : 2, text.data(), text.size()) < 0) {
      // Nobody is left to tell.
    }
    return 1;
  }
  server.presenter = &presenter;
  int status = 1;
  std::thread loop([&] {
    status = runServer(server, readyPipe, foreground);
    // Tells the presenter the loop has ended, which is what lets presenter.run return to the join.
    presenter.ended();
  });
  presenter.run();
  loop.join();
  return status;
}

}  // namespace

int vsCeDevice_serve(const std::string& root, bool foreground, bool sdl) {
  char absolute[PATH_MAX];
  // The root becomes absolute, since the server changes to / when detached and children get it as
  // CE_ROOT.
  if (realpath(root.c_str(), absolute) == nullptr) {
    std::fprintf(stderr, "cedevice serve: no device root %s\n", root.c_str());
    return 1;
  }
  setenv("CE_ROOT", absolute, 1);
  // Static, so the server state outlives any stack frame of the start path and the loop's thread.
  static Server server;
  server.root = absolute;
  if (foreground) return serveOn(server, -1, true, sdl);
  int ready[2];
  // O_CLOEXEC keeps the pipe out of the programs the server spawns, so only the server's end can
  // hold it open.
  if (pipe2(ready, O_CLOEXEC) != 0) return 1;
  const pid_t child = fork();
  if (child < 0) return 1;
  if (child == 0) {
    close(ready[0]);
    // The middle process leaves the starter's session, moves to /, and sends its standard streams
    // to /dev/null.
    setsid();
    if (chdir("/") != 0) _exit(1);
    const int null = open("/dev/null", O_RDWR);
    dup2(null, 0);
    dup2(null, 1);
    dup2(null, 2);
    if (null > 2) close(null);
    // The middle process exits at once, so the server that goes on is the second fork's child.
    if (fork() != 0) _exit(0);  // the server is not the starter's grandchild it would have to reap
    _exit(serveOn(server, ready[1], false, sdl));
  }
  close(ready[1]);
  int status = 0;
  // Waits only for the middle process, which exits at once.
  waitpid(child, &status, 0);
  // "r" once the server listens, else what kept it from starting.
  std::string said;
  char bytes[512];
  ssize_t got;
  // Reads until every writer has closed: the server after writing "r", or a start that failed
  // after writing its error, or that ended without writing.
  while ((got = read(ready[0], bytes, sizeof bytes)) > 0 || (got < 0 && errno == EINTR))
    if (got > 0) said.append(bytes, static_cast<size_t>(got));
  close(ready[0]);
  // Only "r" is success; any other text is printed as the reason, and an empty text also fails.
  if (said == "r") return 0;
  std::fputs(said.c_str(), stderr);
  return 1;
}
