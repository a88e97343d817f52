// Windows of the CE layer: window classes, creation and destruction, window
// procedures, titles, geometry, visibility, activation and focus,
// FindWindowW, and posting and sending to windows of this and other
// processes.
//
// Every window is registered with the device server (ce/device), which
// hands out its HWND: a 32-bit value, a multiple of 4 from 0x00010000,
// never reused while the server lives. The low bit of an HWND is ignored
// everywhere, so `hwnd | 1` names the same window. The server keeps each
// window's class, title, owning process and thread, parent, owner, style and
// visibility; FindWindowW, IsWindow, GetClassNameW, GetWindowTextW and
// GetWindowThreadProcessId of another process's window ask it. This process
// keeps, per own window, its procedure and thread.
//
// Classes are registered per process; names compare without regard to case.
//
// Geometry (ce/user/screen.h): CW_USEDEFAULT places a top-level window at
// (0, 26), 240 x 274; sizes outside 0..1024 fail with
// ERROR_INVALID_PARAMETER; the client rectangle is the window rectangle at
// (0, 0).
//
// Activation is the server's: one foreground top-level window per device,
// or none. It changes when a top-level window is created visible or shown
// with SW_SHOW or SW_SHOWNORMAL, by SetForegroundWindow or SetActiveWindow
// (hidden windows too), when the foreground window is hidden or goes (the
// next visible top-level window follows, its owner first), on a press and
// on Home. The server tells the threads one change at a time: the old
// window's thread gets WM_ACTIVATE(WA_INACTIVE, new) and WM_KILLFOCUS when
// its focus lies there; the new one's WM_ACTIVATE(WA_ACTIVE or
// WA_CLICKACTIVE, old), then the focus (WM_SETFOCUS) unless it has it.
// Both in one thread: WM_ACTIVATE old, WM_ACTIVATE new, WM_KILLFOCUS old
// (wParam new), WM_SETFOCUS new (wParam old). Focus is per thread.
//
// Messages to a window go to the queue of the thread that created it
// (ce/user/queue.h): posted ones in order, sent ones before them. Across
// processes only messages that carry integers cross (ids from WM_USER on,
// WM_NULL, WM_CLOSE, WM_DESTROY) and WM_COPYDATA, which is sent only and
// whose bytes are copied (at most kMaxCopyDataBytes); any other id below
// WM_USER fails with ERROR_INVALID_PARAMETER. A SendMessageW waiting for its
// reply handles the messages sent to its own thread meanwhile, so two
// processes sending to each other both complete; when the window or its
// process goes during the call it returns 0 with ERROR_INVALID_WINDOW_HANDLE.
#pragma once

#include <cstdint>
#include <vector>

#include "ce/base/lasterror.h"
#include "ce/core/windows_types.h"
#include "ce/user/message.h"

using WNDPROC = LRESULT (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);
using ATOM = WORD;

struct HMENU__;
using HMENU = HMENU__*;
struct HICON__;
using HICON = HICON__*;
using HCURSOR = HICON;
struct HBRUSH__;
using HBRUSH = HBRUSH__*;

struct WNDCLASSW {
  UINT style;
  WNDPROC lpfnWndProc;
  int cbClsExtra;
  int cbWndExtra;
  HINSTANCE hInstance;
  HICON hIcon;
  HCURSOR hCursor;
  HBRUSH hbrBackground;
  LPCWSTR lpszMenuName;
  LPCWSTR lpszClassName;
};

// WM_CREATE's lParam points at the creation parameters.
struct CREATESTRUCTW {
  LPVOID lpCreateParams;
  HINSTANCE hInstance;
  HMENU hMenu;
  HWND hwndParent;
  int cy;
  int cx;
  int y;
  int x;
  LONG style;
  LPCWSTR lpszName;
  LPCWSTR lpszClass;
  DWORD dwExStyle;
};

// WM_COPYDATA's lParam: cbData bytes at lpData, valid during the call.
struct COPYDATASTRUCT {
  ULONG_PTR dwData;
  DWORD cbData;
  PVOID lpData;
};

constexpr DWORD kMaxCopyDataBytes = 60000;

constexpr DWORD WS_OVERLAPPED = 0x00000000;
constexpr DWORD WS_POPUP = 0x80000000;
constexpr DWORD WS_CHILD = 0x40000000;
constexpr DWORD WS_VISIBLE = 0x10000000;
constexpr DWORD WS_DISABLED = 0x08000000;
constexpr DWORD WS_CAPTION = 0x00C00000;
constexpr DWORD WS_SYSMENU = 0x00080000;
// Kept with the window; it changes nothing here (child windows do not
// paint over their parents' pictures).
constexpr DWORD WS_CLIPCHILDREN = 0x02000000;
// Class styles: kept with the class; every window here is repainted whole.
constexpr UINT CS_VREDRAW = 0x0001;
constexpr UINT CS_HREDRAW = 0x0002;
constexpr DWORD WS_EX_NOACTIVATE = 0x08000000;
constexpr int CW_USEDEFAULT = static_cast<int>(0x80000000);

// Window fields of GetWindowLongW and SetWindowLongW; indices from 0 name
// the class's extra bytes (cbWndExtra), 4 at a time.
constexpr int GWL_STYLE = -16;
constexpr int GWL_ID = -12;
constexpr int GWL_USERDATA = -21;

constexpr UINT WM_GETTEXT = 0x000D;
constexpr UINT WM_GETTEXTLENGTH = 0x000E;
constexpr UINT WM_SETFONT = 0x0030;
constexpr UINT WM_GETFONT = 0x0031;
constexpr UINT WM_NOTIFY = 0x004E;
constexpr UINT WM_GETDLGCODE = 0x0087;

// WM_NOTIFY's lParam begins with this header.
struct NMHDR {
  HWND hwndFrom;
  UINT_PTR idFrom;
  UINT code;
};

constexpr UINT SWP_NOSIZE = 0x0001;
constexpr UINT SWP_NOMOVE = 0x0002;
constexpr UINT SWP_NOZORDER = 0x0004;
constexpr UINT SWP_SHOWWINDOW = 0x0040;
constexpr UINT SWP_HIDEWINDOW = 0x0080;

constexpr int SW_HIDE = 0;
constexpr int SW_SHOWNORMAL = 1;
constexpr int SW_SHOW = 5;
constexpr int SW_MINIMIZE = 6;
constexpr int SW_SHOWNA = 8;
constexpr int SW_SHOWNOACTIVATE = 4;

// 0 with ERROR_CLASS_ALREADY_EXISTS for a name this process registered
// before, with ERROR_INVALID_PARAMETER without a procedure or name.
ATOM RegisterClassW(const WNDCLASSW* windowClass);

// Registers the window with the device server, then sends WM_CREATE before
// returning; an answer of -1 destroys the window and gives null. Null with
// ERROR_CANNOT_FIND_WND_CLASS for a class this process has not registered.
HWND CreateWindowExW(DWORD exStyle, LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y,
                     int width, int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);
HWND CreateWindowW(LPCWSTR className, LPCWSTR windowName, DWORD style, int x, int y, int width, int height,
                   HWND parent, HMENU menu, HINSTANCE instance, LPVOID param);

// Sends WM_DESTROY, destroys the window's children, unregisters the
// window, kills its timers and drops its queued messages. Only the owning
// process destroys a window.
BOOL DestroyWindow(HWND hwnd);

// WM_CLOSE destroys the window; WM_PAINT validates it (its picture stays);
// WM_SETTEXT keeps the text (and tells the device server), WM_GETTEXT and
// WM_GETTEXTLENGTH give it; anything else answers 0.
LRESULT DefWindowProcW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

BOOL IsWindow(HWND hwnd);
// The count of units copied (at most maxCount - 1, terminated), 0 with
// ERROR_INVALID_WINDOW_HANDLE for no window.
int GetClassNameW(HWND hwnd, LPWSTR className, int maxCount);
// On a window of this process they send WM_GETTEXT and WM_SETTEXT, so a
// window procedure answers for its window; on another process's window
// they ask the device server.
int GetWindowTextW(HWND hwnd, LPWSTR text, int maxCount);
BOOL SetWindowTextW(HWND hwnd, LPCWSTR text);

// Windows of this process: the field's value, 0 with
// ERROR_INVALID_WINDOW_HANDLE or ERROR_INVALID_INDEX. SetWindowLongW
// returns the field's previous value.
LONG GetWindowLongW(HWND hwnd, int index);
LONG SetWindowLongW(HWND hwnd, int index, LONG value);
// A child's parent, else null.
HWND GetParent(HWND hwnd);
// A child's id (its creation's menu argument), else 0.
int GetDlgCtrlID(HWND hwnd);
// Moves and sizes (unless SWP_NOMOVE, SWP_NOSIZE) as MoveWindow, then shows
// or hides (SWP_SHOWWINDOW, SWP_HIDEWINDOW); the z-order is kept.
BOOL SetWindowPos(HWND hwnd, HWND insertAfter, int x, int y, int width, int height, UINT flags);
// The owning thread's id (0 for no window); the process id through processId.
DWORD GetWindowThreadProcessId(HWND hwnd, LPDWORD processId);

// The newest top-level window of the device, hidden ones too, whose class
// and title match without regard to case (null matches any).
HWND FindWindowW(LPCWSTR className, LPCWSTR windowName);

// TRUE when the window was visible. Returns once the server has recorded
// the change; a window of another thread or process is shown by its own
// thread (FALSE when it does not answer within 2 s).
BOOL ShowWindow(HWND hwnd, int command);
BOOL UpdateWindow(HWND hwnd);
// Any window of the device, hidden ones too: makes it the foreground window
// (a child: its top-level window; WS_EX_NOACTIVATE windows never are).
BOOL SetForegroundWindow(HWND hwnd);
// As SetForegroundWindow; returns the previous foreground window.
HWND SetActiveWindow(HWND hwnd);
// TRUE when the window was disabled. A disabled window passes activation
// to its topmost enabled owned window. An own window's style follows
// ShowWindow (WS_VISIBLE) and EnableWindow (WS_DISABLED; a child whose
// state changes is invalidated, so a control redraws enabled or grey).
BOOL EnableWindow(HWND hwnd, BOOL enable);
// The calling thread's focus window; SetFocus takes a window of the calling
// thread (else null) and returns the previous focus.
HWND SetFocus(HWND hwnd);
HWND GetFocus();

// Screen coordinates of any window of the device.
BOOL GetWindowRect(HWND hwnd, RECT* rect);
// (0, 0, width, height).
BOOL GetClientRect(HWND hwnd, RECT* rect);
BOOL ClientToScreen(HWND hwnd, POINT* point);
// Own windows; the repaint flag is taken for the whole window.
BOOL MoveWindow(HWND hwnd, int x, int y, int width, int height, BOOL repaint);

// TRUE once the message is queued (in this process) or accepted by the
// device server; FALSE with ERROR_INVALID_WINDOW_HANDLE,
// ERROR_MESSAGE_SYNC_ONLY (WM_COPYDATA), ERROR_INVALID_PARAMETER (an id
// that cannot cross processes) or ERROR_NOT_ENOUGH_QUOTA (the receiver's
// backlog is full).
BOOL PostMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The window procedure's answer; 0 with the errors of PostMessageW.
LRESULT SendMessageW(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// Posts WM_CHAR for a WM_KEYDOWN of a printable key; TRUE when it did.
BOOL TranslateMessage(const MSG* msg);

// ---- Within ce/user ----

// The children of a window of this process in creation order.
void vsCeWindow_children(HWND parent, std::vector<HWND>* children);
// With the kernel lock held: the deepest visible, enabled child of `hwnd`
// under the point (client coordinates of `hwnd`, made the child's), later
// siblings first; `hwnd` itself when none is.
HWND vsCeWindow_childAtLocked(HWND hwnd, LONG* x, LONG* y);

// The handle without its low bit.
HWND vsCeWindow_canonical(HWND hwnd);
// With the kernel lock held: the owner of a top-level window of this
// process (null for none, a child, or any other handle).
HWND vsCeWindow_ownerLocked(HWND hwnd);
// With the kernel lock held: the thread of a window of this process (0 for
// any other handle), and its procedure (null likewise).
DWORD vsCeWindow_threadLocked(HWND hwnd);
WNDPROC vsCeWindow_procLocked(HWND hwnd);
// With the kernel lock held: the thread a forwarded message for `hwnd` goes
// to: its window's thread, else `serverThread` (the owner the server names)
// while that thread is creating a window the server registered but this
// process has not recorded yet; 0 otherwise.
DWORD vsCeWindow_deliveryThreadLocked(HWND hwnd, DWORD serverThread);
// A top-level window of this process.
bool vsCeWindow_isOwnTopLevel(HWND hwnd);
// With the kernel lock held: unregisters the windows of an ending thread.
void vsCeWindow_threadEndedLocked(DWORD threadId);
// With the kernel lock held, on the connection's I/O thread: a message the
// device server forwards (Deliver) onto its window's thread queue; false for
// a frame no server may send.
bool vsCeWindow_deliverLocked(struct Frame* frame);
// With the kernel lock held: answers a message another process sent.
void vsCeWindow_answerRemoteLocked(uint32_t sendId, LRESULT result);
// With the kernel lock held, on the I/O thread: an activation exchange or a
// ShowWindow of another process (Activate, ShowRequest) onto its window's
// thread queue; false for a malformed frame.
bool vsCeWindow_activateLocked(struct Frame* frame);
bool vsCeWindow_showRequestLocked(struct Frame* frame);
// On the window's thread: runs an internal sent message (SentMessage with
// `internal` set) and answers it.
void vsCeWindow_runInternal(const struct SentMessage& sent);
// With the kernel lock held: answers a sent message of another process
// (or the layer's own) that will not run.
void vsCeWindow_answerInternalLocked(const struct SentMessage& sent, LRESULT result);
// With the kernel lock held: a window of the thread went (null: the thread
// ended); its focus goes with it, unannounced.
void vsCeActivation_windowGoneLocked(DWORD thread, HWND hwnd);
// With the kernel lock held: a thread's focus window, or null.
HWND vsCeActivation_focusLocked(DWORD thread);
// With the kernel lock held, on the I/O thread: a key or pointer message
// (Input) onto its thread's input queue; false for a malformed frame.
bool vsCeWindow_inputLocked(struct Frame* frame);

// A key filter of the layer (the menu bar's soft keys): called with the
// kernel lock held, on the thread that reads the key and when it reads it,
// for each key message, in the order the filters were added, before the
// key goes to the focus window; it must not wait. True when it consumed the
// key. foreground: the window the device sent the key to.
using CeKeyFilter = bool (*)(HWND foreground, UINT message, WPARAM key, LPARAM lParam);
void vsCeWindow_addKeyFilter(CeKeyFilter filter);
// With the kernel lock held (ce/user/queue.cpp, as a key is read): runs the
// key filters; true when one consumed the key.
bool vsCeWindow_keyFilteredLocked(HWND foreground, UINT message, WPARAM key, LPARAM lParam);

// A check of the layer on messages from other processes (the menu bar's
// messages, which carry pointers): called with the kernel lock held; true
// refuses the message: a post is dropped, a send answered 0 unread.
using CeRemoteFilter = bool (*)(HWND hwnd, UINT message);
void vsCeWindow_setRemoteFilter(CeRemoteFilter filter);
