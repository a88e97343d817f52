// The device server with real processes: cepeer programs exchanging posts,
// sends and WM_COPYDATA with the test; clients killed during calls; hostile
// and slow clients; the server's start, end and stop; CreateProcessW.
// Nothing sleeps: every step waits for a line, an exit or a reply.
#include <gtest/gtest.h>

#include <signal.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "ce/core/event.h"
#include "ce/core/mutex.h"
#include "ce/core/thread.h"
#include "ce/device/init.h"
#include "ce/device/server.h"
#include "ce/ipc/connection.h"
#include "ce/proc/process.h"
#include "ce/testing/childrunner.h"
#include "ce/testing/devroot.h"
#include "ce/testing/serverfixture.h"
#include "ce/user/queue.h"
#include "ce/user/window.h"

namespace {

// Upper bound in milliseconds for every wait on a thread, a process or a poll in these tests, so a
// hung step fails the test instead of blocking it.
constexpr DWORD kLong = 30000;

using Peer = CePeer;

// The test's own window: WM_USER+2 answers wParam * 10; WM_USER+7 runs gOnUser7.
int (*gOnUser7)() = nullptr;

// The procedure of the windows this test process makes itself; peers reach it through the server
// by the handle the test gives them.
LRESULT testProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == WM_USER + 2)
    return static_cast<LRESULT>(wParam * 10);
  // The tests that post WM_USER+6 to a peer with one of these windows' handles set gOnUser7 first
  // and pump messages until it calls PostQuitMessage; with no callback set, the message is
  // answered 0.
  if (message == WM_USER + 7)
    return gOnUser7 != nullptr ? gOnUser7() : 0;
  // Everything else, WM_CLOSE included, gets the default handling.
  return DefWindowProcW(hwnd, message, wParam, lParam);
}

// Registers the TestSide class once per process and makes a new 10 x 10 window on each call.
// PerClientQuotas relies on each call costing one window of the client's kMaxClientWindows.
HWND testWindow() {
  static bool registered = false;
  // If registration fails, `registered` stays false and the next call tries again.
  if (!registered) {
    // Zeroed, so only the procedure and the class name are set.
    WNDCLASSW wc{};
    wc.lpfnWndProc = testProc;
    wc.lpszClassName = u"TestSide";
    registered = RegisterClassW(&wc) != 0;
  }
  // Returns nullptr when the server refuses the window, for example with ERROR_NOT_ENOUGH_QUOTA
  // once this process holds 4096 windows.
  return CreateWindowW(u"TestSide", u"test", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
}

// Registers a window of class `name` and the given size over a raw
// connection to the server: its handle, or 0.
uint32_t registerRawWindow(int fd, const char16_t* name, uint32_t width, uint32_t height) {
  // Request id 1: the caller reads exactly one reply right after, so no id matching is needed.
  Frame registration{FrameKind::RegisterWindow, 1, {}};
  // The twelve fields follow the RegisterWindow layout. The 26 with the given size makes the
  // window that the hostile-pixels test places at (0, 26), and the empty string comes last.
  registration.u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(26).u32(width).u32(height).str(name).str(u"");
  Frame reply;
  const char* reason = nullptr;
  // A failed write or read gives 0, which can never be a real handle, because handles start at
  // 0x00010000.
  if (!vsCeIpc_write(fd, registration) || !vsCeIpc_read(fd, &reply, &reason))
    return 0;
  // The handle travels as the reply's second 64-bit value; it fits in 32 bits because handles are
  // multiples of 4 counted up from 0x00010000.
  return static_cast<uint32_t>(reply.i64At(1));
}

// Runs the cedevice binary with `args` to completion and gives its exit status. Its output goes to
// `output` only when the caller asks for it.
int command(const std::vector<std::string>& args, std::string* output = nullptr) {
  std::vector<std::string> argv{vsCeTest_bin("cedevice")};
  argv.insert(argv.end(), args.begin(), args.end());
  const CeChildResult r = vsCeTest_run(argv);
  if (output != nullptr)
    *output = r.output;
  return r.status;
}

// Counts the lines that start with `prefix`; rfind(prefix, 0) == 0 is a starts-with test. For
// example, "start pid" counts each "start pid 1234" line of the device log.
size_t countLines(const std::vector<std::string>& lines, const std::string& prefix) {
  return static_cast<size_t>(
      std::count_if(lines.begin(), lines.end(), [&](const std::string& l) { return l.rfind(prefix, 0) == 0; }));
}

// Formats a handle the way the server's log and its `windows` listing print it, for example
// 0x0001000C, so that tests can search those texts for it.
std::string hex(HWND hwnd) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08X", static_cast<unsigned>(reinterpret_cast<uintptr_t>(hwnd)));
  return text;
}

// Members are built before the constructor body runs, so the root and its server exist when
// vsCeProc_start is called.
struct Device {
  CeDeviceRoot root;
  CeServer server;
  Device() { vsCeProc_start(); }
};

TEST(CeDevice, TwoProcessesPostSendAndCopyData) {
  Device device;
  Peer peer({"PeerClass", "PeerTitle", "hidden"});
  ASSERT_NE(peer.hwnd, nullptr);
  const HWND own = testWindow();
  ASSERT_NE(own, nullptr);

  // The class name matches in any case, and hidden windows are found as well.
  EXPECT_EQ(FindWindowW(u"peerCLASS", nullptr), peer.hwnd) << "a hidden window, class in any case";
  EXPECT_EQ(FindWindowW(u"PEERCLASS", u"peertitle"), peer.hwnd);
  EXPECT_EQ(FindWindowW(u"PeerClass", u"Other"), nullptr);
  EXPECT_EQ(FindWindowW(nullptr, u"test"), own);
  WCHAR text[32];
  // The result counts characters without the terminator: nine for "PeerClass".
  EXPECT_EQ(GetClassNameW(peer.hwnd, text, 32), 9);
  EXPECT_EQ(std::u16string(text), u"PeerClass");
  // A 5-character buffer leaves room for four characters and the terminator.
  EXPECT_EQ(GetWindowTextW(peer.hwnd, text, 5), 4) << "cut to the buffer";
  EXPECT_EQ(std::u16string(text), u"Peer");
  DWORD pid = 0;
  EXPECT_NE(GetWindowThreadProcessId(peer.hwnd, &pid), 0u);
  EXPECT_EQ(pid, static_cast<DWORD>(peer.child.pid));

  // Ten thousand posts in a row, then WM_USER+3 asks the peer for its report, which must count all
  // of them and none bad.
  for (WPARAM i = 0; i < 10000; ++i)
    ASSERT_TRUE(PostMessageW(peer.hwnd, WM_USER + 1, i, 0)) << i;
  ASSERT_TRUE(PostMessageW(peer.hwnd, WM_USER + 3, 0, 0));
  EXPECT_EQ(peer.line(), "posts 10000 bad 0");

  // The peer's answers in these tests fit wParam * 3 + lParam: 7 * 3 + 5 = 26, and (1, 0) gives 3
  // below.
  EXPECT_EQ(SendMessageW(peer.hwnd, WM_USER + 2, 7, 5), 26);
  // Handles are multiples of 4, so setting the low bit must still name the same window.
  const HWND odd = reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(peer.hwnd) | 1);
  EXPECT_EQ(SendMessageW(odd, WM_USER + 2, 1, 0), 3) << "hwnd | 1 names the same window";
  // The peer's nested send to `own` must be dispatched while this thread waits in SendMessageW;
  // otherwise the two would wait on each other.
  EXPECT_EQ(SendMessageW(peer.hwnd, WM_USER + 4, reinterpret_cast<WPARAM>(own), 11), 111)
      << "the peer sends back to this thread while it waits";

  // Five UTF-16 units are 10 bytes, the cbData here. The peer answers cbData and prints each unit
  // in hex.
  const char16_t hello[] = u"Hello";
  COPYDATASTRUCT data{1, 10, const_cast<char16_t*>(hello)};
  EXPECT_EQ(SendMessageW(peer.hwnd, WM_COPYDATA, reinterpret_cast<WPARAM>(own), reinterpret_cast<LPARAM>(&data)), 10);
  EXPECT_EQ(peer.line(), "copydata 1 10 0048 0065 006C 006C 006F");

  struct Refused {
    const char* name;
    bool post;
    UINT message;
    LPARAM lParam;
    DWORD error;
  };
  // Only cbData is one past the limit; the server must refuse the call by its size.
  COPYDATASTRUCT tooLong{1, kMaxCopyDataBytes + 1, const_cast<char16_t*>(hello)};
  const Refused refused[] = {
      {"posted WM_COPYDATA", true, WM_COPYDATA, reinterpret_cast<LPARAM>(&data), ERROR_MESSAGE_SYNC_ONLY},
      {"WM_SETTEXT sent", false, WM_SETTEXT, reinterpret_cast<LPARAM>(u"x"), ERROR_INVALID_PARAMETER},
      {"WM_SETTEXT posted", true, WM_SETTEXT, reinterpret_cast<LPARAM>(u"x"), ERROR_INVALID_PARAMETER},
      {"WM_COPYDATA over 60,000 bytes", false, WM_COPYDATA, reinterpret_cast<LPARAM>(&tooLong),
       ERROR_INVALID_PARAMETER},
  };
  // SetLastError(0) before each call makes sure the error checked afterwards comes from that call.
  for (const Refused& r : refused) {
    SetLastError(0);
    const LRESULT result = r.post ? PostMessageW(peer.hwnd, r.message, 0, r.lParam)
                                  : SendMessageW(peer.hwnd, r.message, 0, r.lParam);
    EXPECT_EQ(result, 0) << r.name;
    EXPECT_EQ(GetLastError(), r.error) << r.name;
  }
  // Setting the text of another process's window fails the same way as the sent and posted
  // WM_SETTEXT above.
  EXPECT_FALSE(SetWindowTextW(peer.hwnd, u"x"));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_PARAMETER);

  ASSERT_TRUE(PostMessageW(peer.hwnd, WM_CLOSE, 0, 0));
  EXPECT_EQ(peer.finish(), 0);
  // `wait --gone` returns once the server has dropped the window, so the post below cannot race
  // the window's removal.
  EXPECT_EQ(command({"wait", getenv("CE_ROOT"), "--class", "PeerClass", "--gone"}), 0);
  SetLastError(0);
  // Handles are never reused, so the old handle names no window and the post fails with
  // ERROR_INVALID_WINDOW_HANDLE.
  EXPECT_FALSE(PostMessageW(peer.hwnd, WM_USER, 0, 0));
  EXPECT_EQ(GetLastError(), ERROR_INVALID_WINDOW_HANDLE);
  DestroyWindow(own);
}

// The result starts at -1 so that a send that never returned can be told apart from one that
// failed with 0.
struct BlockedSend {
  HWND target;
  LRESULT result = -1;
  DWORD error = 0;
};

// Runs on its own thread so the main thread can kill the peer while this send is still blocked.
// The error is read on the same thread, right after the call.
DWORD sendAndRecord(LPVOID arg) {
  auto* s = static_cast<BlockedSend*>(arg);
  s->result = SendMessageW(s->target, WM_USER + 5, 0, 0);
  s->error = GetLastError();
  return 0;
}

TEST(CeDevice, KilledClientLosesWindowsSendsAndNames) {
  Device device;
  // The peer creates the named mutex first and prints the last error of that call: 0, because the
  // name was new.
  Peer peer({"Victim", "V", "mutex", "PeerMutex"});
  ASSERT_NE(peer.hwnd, nullptr);
  ASSERT_EQ(peer.before, std::vector<std::string>{"mutex 0"});
  // Opening an existing name still returns a handle, and sets ERROR_ALREADY_EXISTS.
  HANDLE held = CreateMutexW(nullptr, FALSE, u"PeerMutex");
  EXPECT_EQ(GetLastError(), ERROR_ALREADY_EXISTS) << "the peer holds the name";
  CloseHandle(held);

  BlockedSend blocked{peer.hwnd};
  HANDLE sender = CreateThread(nullptr, 0, sendAndRecord, &blocked, 0, nullptr);
  // The peer prints "hanging" once it has taken WM_USER+5 and will not answer, so the send is
  // known to be pending before the kill.
  EXPECT_EQ(peer.line(), "hanging");
  kill(peer.child.pid, SIGKILL);
  // A process ended by SIGKILL reports 128 + 9 = 137.
  EXPECT_EQ(peer.finish(), 128 + SIGKILL);
  std::string hwndText;
  EXPECT_EQ(command({"wait", getenv("CE_ROOT"), "--class", "Victim", "--gone", "--timeout", "2000"}, &hwndText), 0);
  // Once the owner has gone, the server answers the pending send with ERROR_INVALID_WINDOW_HANDLE,
  // which frees the thread.
  ASSERT_EQ(WaitForSingleObject(sender, kLong), WAIT_OBJECT_0);
  CloseHandle(sender);
  EXPECT_EQ(blocked.result, 0);
  EXPECT_EQ(blocked.error, ERROR_INVALID_WINDOW_HANDLE);
  EXPECT_FALSE(IsWindow(peer.hwnd));
  EXPECT_EQ(FindWindowW(u"Victim", nullptr), nullptr);

  // The server dropped the killed client's name count, so this creation finds the name new.
  HANDLE mine = CreateMutexW(nullptr, FALSE, u"PeerMutex");
  EXPECT_EQ(GetLastError(), ERROR_SUCCESS) << "the killed peer's name is free again";
  Peer second({"Second", "S", "mutex", "PeerMutex"});
  // 183 is the value of ERROR_ALREADY_EXISTS: this time the test holds the name when the second
  // peer creates it.
  EXPECT_EQ(second.before, std::vector<std::string>{"mutex 183"});
  CloseHandle(mine);
  PostMessageW(second.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(second.finish(), 0);
}

// The peer to kill from inside the callback below; set before the callback can run.
pid_t gKillOnSend = 0;

// Called while the peer waits for this window's answer. It kills the peer and waits for its exit
// with WNOWAIT, which leaves the zombie for peer.finish to reap, so the reply of 5 goes to a
// sender that is surely dead. PostQuitMessage ends the test's pump.
int killSenderAndAnswer() {
  kill(gKillOnSend, SIGKILL);
  siginfo_t info{};
  // WNOWAIT: the process is known to have exited but is not reaped here.
  waitid(P_PID, static_cast<id_t>(gKillOnSend), &info, WEXITED | WNOWAIT);  // dead, reaped later
  PostQuitMessage(0);
  return 5;
}

TEST(CeDevice, ReplyOwedToAKilledSenderIsDropped) {
  Device device;
  Peer peer({"Sender", "S"});
  const HWND own = testWindow();
  gKillOnSend = peer.child.pid;
  gOnUser7 = killSenderAndAnswer;
  // WM_USER+6 carries this window's handle to the peer, which then sends WM_USER+7 to it, and that
  // runs the callback.
  ASSERT_TRUE(PostMessageW(peer.hwnd, WM_USER + 6, reinterpret_cast<WPARAM>(own), 0));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  gOnUser7 = nullptr;
  EXPECT_EQ(peer.finish(), 128 + SIGKILL);
  // The replier goes on: its window and the server answer.
  EXPECT_EQ(SendMessageW(own, WM_USER + 2, 4, 0), 40);
  EXPECT_EQ(FindWindowW(u"TestSide", nullptr), own);
  std::string listing;
  EXPECT_EQ(command({"windows", getenv("CE_ROOT")}, &listing), 0);
  // The listing puts each window's handle before its owner's pid.
  EXPECT_NE(listing.find(hex(own) + " " + std::to_string(getpid())), std::string::npos) << listing;
  EXPECT_EQ(listing.find("Sender"), std::string::npos) << listing;
  DestroyWindow(own);
}

// A frame's bytes, for the hostile-client table.
std::vector<uint8_t> bytesOf(const Frame& f) { return vsCeIpc_encode(f); }

// Stores `value` little-endian at byte `at`; for example, 2 at offset 4 gives bytes 02 00 00 00.
// The cases below write the version at 4, the kind at 8 and the length at 16.
void putWord(std::vector<uint8_t>* bytes, size_t at, uint32_t value) {
  for (int i = 0; i < 4; ++i)
    (*bytes)[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Each case uses a fresh raw connection. The server must log the case's reason, close only that
// connection, and keep serving the peer.
TEST(CeDevice, HostileFramesCloseOnlyTheirClient) {
  Device device;
  Peer peer({"Steady", "S"});
  const uint32_t peerHwnd = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer.hwnd));
  struct Case {
    const char* name;
    std::vector<uint8_t> bytes;
    const char* reason;
  };
  std::vector<Case> cases;
  // A well-formed FindWindow frame used as the template for the header cases.
  const std::vector<uint8_t> valid = bytesOf(Frame{FrameKind::FindWindow, 1, {}}.u32(0).str(u"").str(u""));
  // Only the first 12 bytes, fewer than a header holds.
  cases.push_back({"short header", std::vector<uint8_t>(valid.begin(), valid.begin() + 12), "short header"});
  std::vector<uint8_t> b = valid;
  b[0] ^= 1;
  cases.push_back({"bad magic", b, "bad magic"});
  b = valid;
  putWord(&b, 4, 2);
  cases.push_back({"bad version", b, "bad version"});
  b = valid;
  // The declared length is 4 bytes more than the datagram carries.
  putWord(&b, 16, static_cast<uint32_t>(valid.size() + 4));
  cases.push_back({"length beyond the datagram", b, "length disagrees with the datagram"});
  b = valid;
  putWord(&b, 8, 999);
  cases.push_back({"unknown kind", b, "unknown kind"});
  b = bytesOf(Frame{FrameKind::SetWindowText, 1, {}}.u32(peerHwnd).str(u"ab"));
  // Turns the length of the string "ab" into 1000 characters, far past the frame's end.
  putWord(&b, 24, 1000);
  cases.push_back({"string past the frame", b, "string past the frame"});
  // This process does not own the peer's window, so a destroy needs ownership it lacks.
  cases.push_back({"destroy of a foreign window", bytesOf(Frame{FrameKind::DestroyWindow, 1, {}}.u32(peerHwnd)),
                   "window of another process"});
  cases.push_back({"reply to an unknown send", bytesOf(Frame{FrameKind::SendReply, 1, {}}.u32(77).i64(0)),
                   "reply to a send it was not given"});
  // The declared cbData is 9 but only 3 bytes follow.
  cases.push_back({"cbData disagreeing with the bytes",
                   bytesOf(Frame{FrameKind::SendMessage, 1, {}}.u32(peerHwnd).u32(WM_COPYDATA).i64(0).i64(1).u32(9).bin(
                       {1, 2, 3})),
                   "cbData disagrees with the bytes"});
  b = valid;
  // 70 << 10 is 71,680 bytes; the length word is made to agree, so only the size is at fault.
  b.resize(70 << 10);
  putWord(&b, 16, static_cast<uint32_t>(b.size()));
  cases.push_back({"70 KiB frame", b, "frame too long"});
  cases.push_back({"a kind only the server sends", bytesOf(Frame{FrameKind::ProcessExited, 1, {}}.u32(1).u32(0)),
                   "a kind the server does not take"});
  cases.push_back({"an activation answer not owed", bytesOf(Frame{FrameKind::ActivateDone, 1, {}}.u32(99)),
                   "activation answer not owed"});
  cases.push_back({"an unknown device event", bytesOf(Frame{FrameKind::DeviceEvent, 1, {}}.u32(99).u32(0).str(u"")),
                   "unknown device event"});
  cases.push_back({"a power state no device has",
                   bytesOf(Frame{FrameKind::DeviceEvent, 1, {}}.u32(1).u32(5).str(u"BKL1:")),
                   "power state or device out of range"});
  cases.push_back({"a call without a number", bytesOf(Frame{FrameKind::DeviceEvent, 1, {}}.u32(5).u32(0).str(u"")),
                   "call without a number"});
  // A handle the server never handed out; the bytes otherwise fit a 1 x 1 rectangle.
  cases.push_back({"pixels for an unknown window",
                   bytesOf(Frame{FrameKind::Pixels, 1, {}}.u32(0x7FFFFFF0u).u32(0).u32(0).u32(1).u32(1).bin({0, 0})),
                   "pixels for an unknown window"});

  const std::string root = getenv("CE_ROOT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = vsCeIpc_connectRoot(root);
    ASSERT_GE(fd, 0);
    // MSG_NOSIGNAL makes a send to a socket the server already closed fail with an error instead
    // of raising SIGPIPE.
    ASSERT_EQ(send(fd, c.bytes.data(), c.bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(c.bytes.size()));
    char byte;
    // recv returns 0 on an orderly close.
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the server closes the connection";
    close(fd);
    // The refused frame came from this process's own raw connection, so the log names this pid.
    const std::string expected = "refused frame from pid " + std::to_string(getpid()) + ": " + c.reason;
    // The reasons in the table are all different and the log keeps growing, so each must appear
    // exactly once.
    EXPECT_EQ(countLines(vsCeTest_deviceLog("device.log"), expected), 1u) << expected;
    // The others are unharmed.
    EXPECT_EQ(SendMessageW(peer.hwnd, WM_USER + 2, 2, 1), 7);
  }
  std::string listing;
  EXPECT_EQ(command({"windows", root}, &listing), 0);
  EXPECT_NE(listing.find("Steady"), std::string::npos) << listing;
  PostMessageW(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.finish(), 0);
}

// Hostile pictures and cursors from a client with a window of its own
// (10 x 10 at (0, 26)): refused, that client gone, the others served.
TEST(CeDevice, HostilePixelsAndCursorsCloseOnlyTheirClient) {
  // Each case opens a new connection that registers its own 10 x 10 window. Pixels take 2 bytes
  // each here, so the outside cases carry the right byte counts and fail only on place: a 6 x 1
  // rectangle needs 12 bytes, and 1 x 2 or 2 x 1 needs 4.
  Device device;
  Peer peer({"Steady", "S"});
  struct Case {
    const char* name;
    uint32_t x, y, w, h;
    size_t bytes;
    const char* reason;
  };
  // 5 + 6 = 11 and 9 + 2 = 11 pass the edge of 10. 0xFFFFFFFF + 2 wraps to 1 in 32 bits and must
  // still be refused. A 2 x 2 rectangle needs 8 bytes, not 6, and a 1 x 1 needs 2, not 4.
  const Case cases[] = {
      {"right of the picture", 5, 0, 6, 1, 12, "pixels outside the window's picture"},
      {"below the picture", 0, 9, 1, 2, 4, "pixels outside the window's picture"},
      {"a rectangle that wraps", 0xFFFFFFFFu, 0, 2, 1, 4, "pixels outside the window's picture"},
      {"too few bytes", 0, 0, 2, 2, 6, "pixel bytes disagree with the rectangle"},
      {"too many bytes", 0, 0, 1, 1, 4, "pixel bytes disagree with the rectangle"},
      {"an unknown cursor", 0, 0, 0, 0, 0, "unknown cursor"},
  };
  const std::string root = getenv("CE_ROOT");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int fd = vsCeIpc_connectRoot(root);
    ASSERT_GE(fd, 0);
    const uint32_t hwnd = registerRawWindow(fd, u"Own", 10, 10);
    ASSERT_NE(hwnd, 0u);
    Frame bad{FrameKind::Pixels, 2, {}};
    // The cursor case sends SetCursor with id 3 instead of pixels.
    if (std::string(c.reason) == "unknown cursor")
      bad = Frame{FrameKind::SetCursor, 2, {}}.u32(3);
    else
      bad.u32(hwnd).u32(c.x).u32(c.y).u32(c.w).u32(c.h).bin(std::vector<uint8_t>(c.bytes, 0));
    ASSERT_TRUE(vsCeIpc_write(fd, bad));
    char byte;
    EXPECT_EQ(recv(fd, &byte, 1, 0), 0) << "the server closes the connection";
    close(fd);
    const std::string expected = "refused frame from pid " + std::to_string(getpid()) + ": " + c.reason;
    // At least one, because three cases share the "outside" reason; the total is checked after the
    // loop.
    EXPECT_GE(countLines(vsCeTest_deviceLog("device.log"), expected), 1u) << expected;
    EXPECT_EQ(SendMessageW(peer.hwnd, WM_USER + 2, 2, 1), 7) << "the others are unharmed";
  }
  // One refusal logged per case, six in all, and no other refusal from this pid.
  EXPECT_EQ(countLines(vsCeTest_deviceLog("device.log"), "refused frame from pid " + std::to_string(getpid())),
            std::size(cases));
  PostMessageW(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.finish(), 0);
}

// Pictures of one client take at most 32 MiB: sixteen 1024 x 1024 windows
// hold a picture, the seventeenth's first pixels fail with 1816.
TEST(CeDevice, PicturesOfAClientStopAt32MiB) {
  // A 1024 x 1024 picture at 2 bytes per pixel is 2 MiB, and 16 of them fill 32 MiB. The 1 x 1
  // write at (1023, 1023) is the picture's last pixel, so the whole picture is allocated.
  Device device;
  const int fd = vsCeIpc_connectRoot(getenv("CE_ROOT"));
  ASSERT_GE(fd, 0);
  uint32_t request = 1;
  // Gives each frame the next request id, writes it, and reads its reply synchronously.
  auto ask = [&](Frame f) {
    f.requestId = request++;
    Frame reply;
    const char* reason = nullptr;
    EXPECT_TRUE(vsCeIpc_write(fd, f));
    EXPECT_TRUE(vsCeIpc_read(fd, &reply, &reason));
    return reply;
  };
  for (int i = 0; i < 17; ++i) {
    Frame registration{FrameKind::RegisterWindow, 0, {}};
    registration.u32(1).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(0).u32(1024).u32(1024).str(u"Big").str(u"");
    const auto hwnd = static_cast<uint32_t>(ask(registration).i64At(1));
    Frame pixels{FrameKind::Pixels, 0, {}};
    const Frame reply = ask(pixels.u32(hwnd).u32(1023).u32(1023).u32(1).u32(1).bin({0xFF, 0xFF}));
    // 1816 is ERROR_NOT_ENOUGH_QUOTA; windows 0 to 15 get 0.
    EXPECT_EQ(reply.u32At(0), i < 16 ? 0u : ERROR_NOT_ENOUGH_QUOTA) << "window " << i;
  }
  close(fd);
}

// `slow` registers a window and never reads, so every frame the server delivers to it stays queued
// until the cap.
TEST(CeDevice, PostsToAClientThatNeverReadsFailWithQuota) {
  Device device;
  Peer peer({"Busy", "B"});
  const int slow = vsCeIpc_connectRoot(getenv("CE_ROOT"));
  ASSERT_GE(slow, 0);
  const uint32_t handle = registerRawWindow(slow, u"Slow", 240, 274);
  ASSERT_NE(handle, 0u);
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
  // Most of the backlog comes from a second client that sends its posts in
  // runs and reads their replies after each run (the protocol matches them
  // by request id), one wake of the server for many posts: all of them but
  // the last kLastPosts Deliver frames' worth of the cap, and the socket's
  // buffer.
  Frame deliver{FrameKind::Deliver, 0, {}};
  // Built only to measure the size of one encoded Deliver frame; the server sends frames of this
  // shape to `slow`.
  deliver.u32(0).u32(handle).u32(0).u32(WM_USER).i64(0).i64(0).u32(0).bin({});
  const size_t deliverBytes = vsCeIpc_encode(deliver).size();
  ASSERT_GT(deliverBytes, 0u);
  constexpr int kLastPosts = 64;  // left to PostMessageW, at least
  // The number of frames that fill the 4 MiB backlog, minus 64 left for PostMessageW. If a Deliver
  // frame encoded to 64 bytes, this would be 65,536 - 64 = 65,472.
  const int bulkPosts = static_cast<int>(kMaxClientBacklog / deliverBytes) - kLastPosts;
  const int bulk = vsCeIpc_connectRoot(getenv("CE_ROOT"));
  ASSERT_GE(bulk, 0);
  // Writing a run and then reading its 256 replies keeps bulk's own socket from filling up, while
  // the server still handles many posts per wake.
  constexpr int kRun = 256;
  int posted = 0;
  while (posted < bulkPosts) {
    const int run = std::min(kRun, bulkPosts - posted);
    for (int i = 0; i < run; ++i) {
      Frame post{FrameKind::PostMessage, static_cast<uint32_t>(posted + i + 1), {}};
      ASSERT_TRUE(vsCeIpc_write(bulk, post.u32(handle).u32(WM_USER).i64(posted + i).i64(0)));
    }
    for (int i = 0; i < run; ++i) {
      Frame reply;
      const char* reason = nullptr;
      ASSERT_TRUE(vsCeIpc_read(bulk, &reply, &reason)) << reason;
      // Replies come back in request order, so the nth reply read must carry the nth id.
      ASSERT_EQ(reply.requestId, static_cast<uint32_t>(posted + i + 1));
      ASSERT_EQ(reply.u32At(0), 0u) << "post " << posted + i << " is below the cap";
    }
    posted += run;
  }
  close(bulk);
  // The rest, one PostMessageW at a time, up to the cap: 4 MiB of Deliver
  // frames and the socket's own buffer, far below 200,000.
  const int before = posted;
  // The 200,000 bound only keeps the loop finite if the cap never took effect.
  while (posted < 200000 && PostMessageW(window, WM_USER, static_cast<WPARAM>(posted), 0))
    ++posted;
  EXPECT_LT(posted, 200000);
  EXPECT_GE(posted - before, kLastPosts) << "PostMessageW posts while there is room";
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  // 1 * 3 + 1 = 4: another client is still served while `slow` is at its cap.
  EXPECT_EQ(SendMessageW(peer.hwnd, WM_USER + 2, 1, 1), 4) << "others stay served";
  close(slow);
  // Closing `slow` ends its client, and the server drops its window.
  EXPECT_EQ(command({"wait", getenv("CE_ROOT"), "--class", "Slow", "--gone"}), 0);
  PostMessageW(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.finish(), 0);
}

TEST(CeDevice, PostsHeldForAFullSocketArriveInOrderOnceItReads) {
  Device device;
  const int late = vsCeIpc_connectRoot(getenv("CE_ROOT"));
  ASSERT_GE(late, 0);
  // Closes the raw socket on every way out of the test, the failing ASSERTs included.
  const std::unique_ptr<int, void (*)(int*)> closed(new int(late), [](int* fd) {
    close(*fd);
    delete fd;
  });
  const uint32_t handle = registerRawWindow(late, u"Late", 240, 274);
  ASSERT_NE(handle, 0u);
  const HWND window = reinterpret_cast<HWND>(static_cast<uintptr_t>(handle));
  const char* reason = nullptr;
  // Several times what the socket holds (about 280 frames here), far below
  // the quota: the server keeps the rest until the socket is writable again.
  constexpr int kPosts = 1500;
  for (int i = 0; i < kPosts; ++i)
    ASSERT_TRUE(PostMessageW(window, WM_USER, static_cast<WPARAM>(i), 0)) << i;
  for (int i = 0; i < kPosts; ++i) {
    pollfd ready{late, POLLIN, 0};
    // A frame that never arrives fails after kLong instead of blocking the read.
    ASSERT_EQ(poll(&ready, 1, static_cast<int>(kLong)), 1) << "frame " << i << " never came";
    Frame deliver;
    ASSERT_TRUE(vsCeIpc_read(late, &deliver, &reason)) << i << ": " << reason;
    ASSERT_EQ(deliver.kind, FrameKind::Deliver) << i;
    // Field 4 of a Deliver frame is the first 64-bit value, where the post's wParam goes (see the
    // frame built in the quota test), so the posts must come back as 0, 1, 2, and so on.
    ASSERT_EQ(deliver.i64At(4), i) << "in order, once each";
  }
  // And the socket, emptied, takes the next post at once.
  ASSERT_TRUE(PostMessageW(window, WM_USER, kPosts, 0));
  Frame deliver;
  ASSERT_TRUE(vsCeIpc_read(late, &deliver, &reason)) << reason;
  EXPECT_EQ(deliver.i64At(4), kPosts);
}

// The pid from the nth "start pid " line of the device log, counting from 0; substr(10) skips the
// 10 characters of "start pid ". Gives 0 if the log has fewer starts.
pid_t serverPidFromLog(size_t nth) {
  size_t seen = 0;
  for (const std::string& line : vsCeTest_deviceLog("device.log"))
    if (line.rfind("start pid ", 0) == 0 && seen++ == nth)
      return static_cast<pid_t>(std::stol(line.substr(10)));
  return 0;
}

// Waits for a process that is not the test's child to end.
void waitForEnd(pid_t pid) {
  // The server is not this test's child, so waitpid cannot wait for it; a pidfd turns readable
  // when the process exits. Failing to open it means the pid is already gone.
  const int fd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
  if (fd < 0)
    return;  // already gone
  pollfd p{fd, POLLIN, 0};
  EXPECT_EQ(poll(&p, 1, static_cast<int>(kLong)), 1) << "pid " << pid << " still runs";
  close(fd);
}

TEST(CeDevice, ServerStartsOnceEndsAfterItsLastClientAndRestartsAfterAKill) {
  CeDeviceRoot root;
  // Programs started without a running server launch this binary to start one.
  setenv("CE_DEVICE_BIN", vsCeTest_bin("cedevice").c_str(), 1);
  std::vector<CeChild> starting(8);
  for (int i = 0; i < 8; ++i)
    ASSERT_TRUE(vsCeTest_spawn({vsCeTest_bin("cepeer"), "window", "Many" + std::to_string(i), "M"}, &starting[i]));
  for (CeChild& child : starting) {
    std::string line;
    ASSERT_TRUE(vsCeTest_readLine(&child, &line));
    EXPECT_EQ(line.rfind("ready ", 0), 0u) << line;
  }
  // Eight programs raced to start the server, but only one start may be logged.
  EXPECT_EQ(countLines(vsCeTest_deviceLog("device.log"), "start pid"), 1u);
  const pid_t first = serverPidFromLog(0);
  ASSERT_NE(first, 0);
  // Closed from here, a client too, which then leaves.
  for (int i = 0; i < 8; ++i) {
    const std::u16string name = u"Many" + std::u16string(1, static_cast<char16_t>(u'0' + i));
    const HWND window = FindWindowW(name.c_str(), nullptr);
    ASSERT_NE(window, nullptr) << i;
    EXPECT_TRUE(PostMessageW(window, WM_CLOSE, 0, 0)) << i;
  }
  // Drops the test's own connection; after the eight peers exit, no client and no child remain, so
  // the server ends.
  vsCeIpc_disconnect();
  for (CeChild& child : starting)
    EXPECT_EQ(vsCeTest_finish(&child).status, 0);
  waitForEnd(first);

  // No server runs now, so this peer starts the second one.
  Peer peer({"Orphan", "O"});
  const pid_t second = serverPidFromLog(1);
  ASSERT_NE(second, 0);
  kill(second, SIGKILL);
  // Killing the server ends the peer with kLostServerStatus.
  EXPECT_EQ(peer.finish(), kLostServerStatus) << "the phone is off";
  // The killed server left its socket behind with nobody answering; the next client must replace
  // it, which logs a third start.
  Peer next({"Next", "N"});
  ASSERT_NE(next.hwnd, nullptr) << "a new server over the stale socket";
  EXPECT_EQ(countLines(vsCeTest_deviceLog("device.log"), "start pid"), 3u);
  PostMessageW(next.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(next.finish(), 0);
  vsCeIpc_disconnect();
  waitForEnd(serverPidFromLog(2));
}

TEST(CeDevice, StopEndsTheServersChildrenOnly) {
  CeDeviceRoot root;
  setenv("CE_DEVICE_BIN", vsCeTest_bin("cedevice").c_str(), 1);
  ASSERT_EQ(vsCeDevice_link(root.path(), vsCeTest_bin("cedevice"), {{"\\Windows\\peer.exe", vsCeTest_bin("cepeer")}}),
            0);
  CeChild mine;
  ASSERT_TRUE(vsCeTest_spawn({"/bin/cat"}, &mine));
  std::string output;
  // `run` prints "pid N" for the program it started through the server.
  ASSERT_EQ(command({"run", root.path(), "peer.exe", "window Spawned S"}, &output), 0);
  ASSERT_EQ(output.rfind("pid ", 0), 0u) << output;
  const pid_t child = static_cast<pid_t>(std::stol(output.substr(4)));
  EXPECT_EQ(command({"wait", root.path(), "--class", "Spawned"}), 0);
  EXPECT_EQ(command({"stop", root.path()}), 0);
  // kill with signal 0 fails once the pid no longer exists, that is, after the server both ended
  // and reaped its child.
  EXPECT_NE(kill(child, 0), 0) << "the server's child was ended and reaped";
  EXPECT_EQ(kill(mine.pid, 0), 0) << "the test's own process survives";
  EXPECT_EQ(vsCeTest_finish(&mine).status, 0);
  const std::vector<std::string> log = vsCeTest_deviceLog("device.log");
  EXPECT_EQ(countLines(log, "spawn pid " + std::to_string(child)), 1u);
  // 128 + SIGTERM = 143: the child ended from the server's SIGTERM.
  EXPECT_EQ(countLines(log, "exit pid " + std::to_string(child) + " status " + std::to_string(128 + SIGTERM)), 1u);
  EXPECT_EQ(countLines(log, "stop"), 1u);
}

// A batch answers each command before it reads the next, with the status
// and each stream's text that the command gives on its own; a failed or
// refused command leaves the batch going.
TEST(CeDevice, ABatchAnswersEachCommandAsItsOwnRunWould) {
  CeDeviceRoot root;
  setenv("CE_DEVICE_BIN", vsCeTest_bin("cedevice").c_str(), 1);
  ASSERT_EQ(vsCeDevice_link(root.path(), vsCeTest_bin("cedevice"), {{"\\Windows\\peer.exe", vsCeTest_bin("cepeer")}}),
            0);
  CeChild batch;
  ASSERT_TRUE(vsCeTest_spawn({vsCeTest_bin("cedevice"), "batch"}, &batch));
  const std::string at = "\t" + root.path();
  // Batch lines separate the command's words with tabs.
  CeBatchAnswer a = vsCeTest_askBatch(&batch, "run" + at + "\tpeer.exe\twindow Batched B");
  ASSERT_EQ(a.status, 0) << a.err;
  ASSERT_EQ(a.out.rfind("pid ", 0), 0u) << a.out;
  EXPECT_EQ(a.err, "");
  // Drops "pid " (4 characters) and the trailing newline: 5 in all.
  const std::string pid = a.out.substr(4, a.out.size() - 5);
  a = vsCeTest_askBatch(&batch, "wait" + at + "\t--class\tBatched");
  EXPECT_EQ(a.status, 0) << a.err;
  // sizeof counts the terminator, which gives 11: ten characters of handle plus its newline.
  EXPECT_EQ(a.out.size(), sizeof "0x12345678") << a.out;
  // A 1 ms wait for a class nobody has times out with status 1, and the batch goes on.
  a = vsCeTest_askBatch(&batch, "wait" + at + "\t--class\tNone\t--timeout\t1");
  EXPECT_EQ(a.status, 1);
  EXPECT_EQ(a.out, "");
  EXPECT_EQ(a.err, "cedevice wait: timed out\n");
  a = vsCeTest_askBatch(&batch, "key" + at + "\tnokey");
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.err, "cedevice key: \"nokey\": no such key\n");
  a = vsCeTest_askBatch(&batch, "key" + at);
  EXPECT_EQ(a.status, 2);
  // A command without its arguments gets the usage text and status 2, as it would on its own.
  EXPECT_EQ(a.err.find("usage: cedevice init"), 0u) << a.err;
  a = vsCeTest_askBatch(&batch, "serve" + at);
  EXPECT_EQ(a.status, 2);
  EXPECT_EQ(a.err, "cedevice batch: serve runs on its own\n");
  // An empty line and a nested batch are refused with status 2 as well.
  EXPECT_EQ(vsCeTest_askBatch(&batch, "").status, 2);
  EXPECT_EQ(vsCeTest_askBatch(&batch, "batch").status, 2);
  a = vsCeTest_askBatch(&batch, "windows" + at);
  EXPECT_EQ(a.status, 0);
  EXPECT_NE(a.out.find(" " + pid + " "), std::string::npos) << a.out;
  EXPECT_NE(a.out.find(" Batched \"B\" visible\n"), std::string::npos) << a.out;
  a = vsCeTest_askBatch(&batch, "log" + at);
  EXPECT_EQ(a.status, 0);
  EXPECT_NE(a.out.find("spawn pid " + pid + " \\Windows\\peer.exe"), std::string::npos) << a.out;
  EXPECT_EQ(vsCeTest_askBatch(&batch, "stop" + at).status, 0);
  const CeChildResult end = vsCeTest_finish(&batch);
  EXPECT_EQ(end.status, 0);
  EXPECT_EQ(end.output, "") << "every answer was read";
}

// A batch that has ended answers nothing: the question fails, and the test
// program goes on to report it (no SIGPIPE ends it).
TEST(CeDevice, AskingABatchThatHasEndedGivesNoAnswer) {
  CeChild ended;
  // Started with no arguments, cedevice prints its usage and exits with 2 without reading its
  // input.
  ASSERT_TRUE(vsCeTest_spawn({vsCeTest_bin("cedevice")}, &ended));  // usage, status 2
  std::string line;
  // Reading to the end of its output comes before the waitpid below.
  while (vsCeTest_readLine(&ended, &line)) {
  }
  int status = 0;
  ASSERT_EQ(waitpid(ended.pid, &status, 0), ended.pid);  // its input's reader is gone
  ended.pid = -1;
  // The batch's input pipe has no reader any more; the question must fail with status -1 and no
  // output.
  const CeBatchAnswer answer = vsCeTest_askBatch(&ended, "log\t/nowhere");
  EXPECT_EQ(answer.status, -1);
  EXPECT_EQ(answer.out, "");
  EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 2);
  close(ended.input);
  close(ended.output);
}

// Many runs at once, each of a program that ends at once: a run may hear
// of its program's end before it disconnects, and still reports the pid.
TEST(CeDevice, RunsOfProgramsThatEndAtOnceReportTheirPids) {
  // The link is added to the running device's root, to a program that exits at once.
  Device device;
  ASSERT_EQ(command({"init", getenv("CE_ROOT"), "--no-host-roots", "--link", "\\Windows\\quick.exe=/bin/true"}), 0);
  constexpr int kRuns = 24;
  std::vector<CeChild> runs(kRuns);
  // All 24 run at the same time, so some programs end before their run disconnects.
  for (CeChild& run : runs)
    ASSERT_TRUE(vsCeTest_spawn({vsCeTest_bin("cedevice"), "run", getenv("CE_ROOT"), "quick.exe"}, &run));
  for (int i = 0; i < kRuns; ++i) {
    const CeChildResult r = vsCeTest_finish(&runs[i]);
    EXPECT_EQ(r.status, 0) << "run " << i << ": " << r.output;
    EXPECT_EQ(r.output.rfind("pid ", 0), 0u) << "run " << i << ": " << r.output;
  }
}

TEST(CeDevice, CreateProcessPassesTheCommandLineExactly) {
  Device device;
  const std::string link = "\\Windows\\peer.exe=" + vsCeTest_bin("cepeer");
  ASSERT_EQ(command({"init", getenv("CE_ROOT"), "--no-host-roots", "--link", link}), 0);
  // Run a second time with another target, init must keep the first link, as readlink checks.
  ASSERT_EQ(command({"init", getenv("CE_ROOT"), "--no-host-roots", "--link", "\\Windows\\peer.exe=/bin/true"}), 0);
  // readlink does not terminate its result; the zeroed buffer and the size minus 1 leave a
  // terminator in place.
  char target[4096] = {};
  ASSERT_GT(readlink(device.root.host("Windows/peer.exe").c_str(), target, sizeof target - 1), 0);
  EXPECT_EQ(std::string(target), vsCeTest_bin("cepeer")) << "a second run keeps the link";
  {
    // A file under \Windows that is not a program, for the ERROR_BAD_EXE_FORMAT case below.
    std::ofstream notes(device.root.host("Windows/notes.exe"));
    notes << "not a program\n";
  }
  PROCESS_INFORMATION info{};
  // Blanks and angle brackets must reach the program unchanged; the program's debug log must show
  // them exactly.
  WCHAR commandLine[] = u"-I <a b.jad>";
  ASSERT_TRUE(CreateProcessW(u"\\Windows\\peer.exe", commandLine, nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE,
                             nullptr, nullptr, nullptr, &info));
  EXPECT_NE(info.dwProcessId, 0u);
  EXPECT_EQ(info.hThread, nullptr);
  // The process handle becomes signalled when the program exits.
  ASSERT_EQ(WaitForSingleObject(info.hProcess, kLong), WAIT_OBJECT_0);
  DWORD code = 1;
  EXPECT_TRUE(GetExitCodeProcess(info.hProcess, &code));
  EXPECT_EQ(code, 0u);
  CloseHandle(info.hProcess);
  const std::vector<std::string> debug = vsCeTest_deviceLog("debug.log");
  EXPECT_EQ(countLines(debug, "cmdline [-I <a b.jad>]"), 1u);
  EXPECT_EQ(countLines(debug, "module [\\Windows\\peer.exe]"), 1u);
  std::string log;
  EXPECT_EQ(command({"log", getenv("CE_ROOT")}, &log), 0);
  EXPECT_NE(log.find("spawn pid " + std::to_string(info.dwProcessId) + " \\Windows\\peer.exe"), std::string::npos);
  EXPECT_NE(log.find("exit pid " + std::to_string(info.dwProcessId) + " status 0"), std::string::npos);

  // A null PROCESS_INFORMATION is accepted as well.
  EXPECT_TRUE(CreateProcessW(u"peer.exe", nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, nullptr))
      << "a bare name is looked for in \\Windows";
  struct Failure {
    const char16_t* module;
    DWORD error;
  };
  const Failure failures[] = {
      {u"\\Windows\\missing.exe", ERROR_FILE_NOT_FOUND},
      {u"\\Nowhere\\peer.exe", ERROR_PATH_NOT_FOUND},
      {u"\\Windows\\notes.exe", ERROR_BAD_EXE_FORMAT},
      {u"\\.ce\\device.log", ERROR_ACCESS_DENIED},
  };
  for (const Failure& f : failures) {
    SetLastError(0);
    EXPECT_FALSE(CreateProcessW(f.module, nullptr, nullptr, nullptr, FALSE, 0, nullptr, nullptr, nullptr, &info));
    EXPECT_EQ(GetLastError(), f.error) << static_cast<int>(f.error);
  }
}

TEST(CeDevice, ALongRootPathIsReachedThroughItsDirectory) {
  const char* base = getenv("TMPDIR");
  // 120 x's make the path of the root's socket longer than the 108 bytes a Unix socket address can
  // hold.
  std::string longBase = std::string(base != nullptr && *base != '\0' ? base : "/tmp") + "/ce-long-root-";
  longBase += std::string(120, 'x') + ".XXXXXX";
  // mkdtemp replaces the XXXXXX in place and creates the directory.
  ASSERT_NE(mkdtemp(longBase.data()), nullptr);
  // The device root below is made under TMPDIR; the assertion at the next block checks that its
  // socket path is too long.
  setenv("TMPDIR", longBase.c_str(), 1);
  {
    Device device;
    // sizeof counts the terminator, as a socket address must.
    ASSERT_GT(device.root.path().size() + sizeof "/.ce/device.sock", 108u);
    Peer peer({"Far", "F"});
    ASSERT_NE(peer.hwnd, nullptr);
    EXPECT_EQ(FindWindowW(u"far", nullptr), peer.hwnd);
    PostMessageW(peer.hwnd, WM_CLOSE, 0, 0);
    EXPECT_EQ(peer.finish(), 0);
  }
  // TMPDIR is put back as it was before the test.
  if (base != nullptr)
    setenv("TMPDIR", base, 1);
  else
    unsetenv("TMPDIR");
  // rmdir succeeds only on an empty directory, so this also checks that nothing was left under it.
  EXPECT_EQ(rmdir(longBase.c_str()), 0);
}

TEST(CeDevice, EntryCommandLineModuleNameAndDebugOutput) {
  CeDeviceRoot root;
  CeChildResult r = vsCeTest_run({vsCeTest_bin("cepeer"), "-I", "a", "b"});
  EXPECT_EQ(r.status, 0);
  // The text before the debug line: the arguments joined by blanks, and the module named after the
  // program.
  EXPECT_EQ(r.output.substr(0, r.output.find("cepeer[")),
            "cmdline [-I a b]\nmodule [\\Windows\\cepeer.exe]\n")
      << "arguments joined by blanks; the module named after the program";
  const size_t at = r.output.find("cepeer[");
  ASSERT_NE(at, std::string::npos) << r.output;
  const std::string line = r.output.substr(at);
  const size_t close = line.find("]: ");
  ASSERT_NE(close, std::string::npos) << line;
  // After the 7 characters of "cepeer[" and before "]: " come only digits.
  EXPECT_EQ(line.substr(7, close - 7).find_first_not_of("0123456789"), std::string::npos) << "the pid: " << line;
  // The expected bytes form one UTF-8 line with a single newline at its end.
  EXPECT_EQ(line.substr(close), "]: \xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\n")
      << "one UTF-8 line, its own newline not doubled";
  // Without CE_ROOT the program must exit with 2; the variable is restored at once for the tests
  // that follow.
  unsetenv("CE_ROOT");
  r = vsCeTest_run({vsCeTest_bin("cepeer")});
  setenv("CE_ROOT", root.path().c_str(), 1);
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.output, "CE_ROOT is not set\n");
}

TEST(CeDevice, PerClientQuotas) {
  Device device;
  std::vector<HANDLE> names;
  for (int i = 0; i < 256; ++i) {
    // i / 26 gives A to J and i % 26 gives a to z, so the 256 names NameAa to NameJv are all
    // different.
    names.push_back(CreateMutexW(nullptr, FALSE, (u"Name" + std::u16string(1, static_cast<char16_t>(u'A' + i / 26)) +
                                                  std::u16string(1, static_cast<char16_t>(u'a' + i % 26)))
                                                     .c_str()));
    ASSERT_NE(names.back(), nullptr) << i;
  }
  SetLastError(0);
  // The 257th new name exceeds kMaxClientNames.
  EXPECT_EQ(CreateMutexW(nullptr, FALSE, u"OneTooMany"), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  HANDLE again = CreateMutexW(nullptr, FALSE, u"NameAa");
  EXPECT_NE(again, nullptr) << "a name it holds is no new name";
  CloseHandle(again);
  for (HANDLE h : names)
    CloseHandle(h);

  std::vector<HWND> windows;
  // This process held no windows before the loop, so 4096 windows reach kMaxClientWindows exactly.
  for (int i = 0; i < 4096; ++i) {
    windows.push_back(testWindow());
    ASSERT_NE(windows.back(), nullptr) << i;
  }
  SetLastError(0);
  EXPECT_EQ(testWindow(), nullptr);
  EXPECT_EQ(GetLastError(), ERROR_NOT_ENOUGH_QUOTA);
  DestroyWindow(windows.back());
  // Destroying one window frees its place under the quota.
  EXPECT_NE(testWindow(), nullptr) << "room again";

  // Sends: a peer that never answers, a raw client sending to it.
  Peer peer({"Stuck", "S"});
  const int raw = vsCeIpc_connectRoot(getenv("CE_ROOT"));
  ASSERT_GE(raw, 0);
  const auto target = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(peer.hwnd));
  // Request ids 1 to 257: the first 256 stay pending on the hung peer, and the 257th exceeds
  // kMaxClientSends.
  for (uint32_t request = 1; request <= 257; ++request) {
    Frame send{FrameKind::SendMessage, request, {}};
    ASSERT_TRUE(vsCeIpc_write(raw, send.u32(target).u32(WM_USER + 5).i64(0).i64(0).u32(0).bin({})));
  }
  EXPECT_EQ(peer.line(), "hanging");
  Frame reply;
  const char* reason = nullptr;
  ASSERT_TRUE(vsCeIpc_read(raw, &reply, &reason));
  // The first reply is the 257th request's immediate refusal; the 256 before it have no answer
  // yet.
  EXPECT_EQ(reply.requestId, 257u) << "the 256 before it wait for their answers";
  EXPECT_EQ(reply.u32At(0), ERROR_NOT_ENOUGH_QUOTA);
  kill(peer.child.pid, SIGKILL);
  EXPECT_EQ(peer.finish(), 128 + SIGKILL);
  // Killing the owner answers each of the 256 pending sends once with ERROR_INVALID_WINDOW_HANDLE.
  for (uint32_t request = 1; request <= 256; ++request) {
    ASSERT_TRUE(vsCeIpc_read(raw, &reply, &reason));
    EXPECT_EQ(reply.u32At(0), ERROR_INVALID_WINDOW_HANDLE) << "the owner went: request " << reply.requestId;
  }
  close(raw);
}

HWND gGoing = nullptr;

// Destroys the window in the middle of its own answer to the peer's send, so the peer must see the
// window's loss and not the 5.
int destroyWhileAnswering() {
  DestroyWindow(gGoing);
  PostQuitMessage(0);
  return 5;
}

// A plain answer of 9, for the window that stays.
int answerNine() {
  PostQuitMessage(0);
  return 9;
}

TEST(CeDevice, ASendToAWindowThatGoesDuringTheCallFails) {
  Device device;
  Peer peer({"Asker", "A"});
  gGoing = testWindow();
  gOnUser7 = destroyWhileAnswering;
  ASSERT_TRUE(PostMessageW(peer.hwnd, WM_USER + 6, reinterpret_cast<WPARAM>(gGoing), 0));
  MSG msg;
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  // 1400 is ERROR_INVALID_WINDOW_HANDLE's value.
  EXPECT_EQ(peer.line(), "answer 0 error 1400") << "the window went before its answer";
  const HWND other = testWindow();
  gOnUser7 = answerNine;
  ASSERT_TRUE(PostMessageW(peer.hwnd, WM_USER + 6, reinterpret_cast<WPARAM>(other), 0));
  while (GetMessageW(&msg, nullptr, 0, 0) > 0)
    DispatchMessageW(&msg);
  gOnUser7 = nullptr;
  EXPECT_EQ(peer.line(), "answer 9 error 0") << "the answer of a window that stays";
  PostMessageW(peer.hwnd, WM_CLOSE, 0, 0);
  EXPECT_EQ(peer.finish(), 0);
  DestroyWindow(other);
}

// Sends WM_USER+2 to a handle until it names a window, then posts the
// answer to the creating thread.
struct EarlySend {
  // A handle predicted before its window exists.
  HWND target;
  // The thread that will create the window; it receives the WM_USER+3 that ends its pump.
  DWORD creator;
  // Starts at -1, so a send that never returned shows up.
  LRESULT result = -1;
  DWORD error = 0;
};

// Retries only while the send fails with 0 and ERROR_INVALID_WINDOW_HANDLE, meaning the handle
// does not name a window yet; any other result ends the loop.
DWORD sendUntilTheWindowExists(LPVOID arg) {
  auto* s = static_cast<EarlySend*>(arg);
  for (;;) {
    SetLastError(0);
    s->result = SendMessageW(s->target, WM_USER + 2, 7, 0);
    s->error = GetLastError();
    if (s->result != 0 || s->error != ERROR_INVALID_WINDOW_HANDLE)
      break;
  }
  // A thread message with no window: the creator's loop stops on it.
  PostThreadMessageW(s->creator, WM_USER + 3, 0, 0);
  return 0;
}

// A send that reaches a window's creation: the server registers the window,
// then forwards the waiting send before the creator recorded the window; the
// send still reaches the window's procedure. (The server numbers windows 4
// apart and no other window is made meanwhile, so the next handle is known.)
TEST(CeDevice, ASendRacingAWindowsCreationReachesIt) {
  Device device;
  // One window made and destroyed to learn the latest handle; handles only grow by 4 and are never
  // reused.
  HWND last = testWindow();
  ASSERT_NE(last, nullptr);
  DestroyWindow(last);
  for (int round = 0; round < 20; ++round) {
    // The next handle is the last one plus 4.
    EarlySend send{reinterpret_cast<HWND>(reinterpret_cast<uintptr_t>(last) + 4), GetCurrentThreadId()};
    const HANDLE sender = CreateThread(nullptr, 0, sendUntilTheWindowExists, &send, 0, nullptr);
    ASSERT_NE(sender, nullptr);
    last = testWindow();
    // Holds only if no other window was made in between.
    ASSERT_EQ(last, send.target) << "round " << round;
    MSG msg;
    // Dispatching the early send here runs testProc on the creating thread until the sender
    // reports.
    while (GetMessageW(&msg, nullptr, 0, 0) > 0 && msg.message != WM_USER + 3)
      DispatchMessageW(&msg);
    EXPECT_EQ(WaitForSingleObject(sender, INFINITE), WAIT_OBJECT_0);
    CloseHandle(sender);
    // 7 * 10 = 70 from testProc's WM_USER+2 answer.
    EXPECT_EQ(send.result, 70) << "round " << round << ": error " << send.error;
    DestroyWindow(last);
  }
}

}  // namespace
