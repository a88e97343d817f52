// Keys of the VM window: which window key becomes which VM key event, and
// the soft-key porting functions that the VM thread calls.
//
// VM key codes: '0'-'9' -> 0-9, star (VK_F8) 10, pound (VK_F9) 11, left 16,
// up 17, right 18, down 19, action (VK_RETURN) 20, left soft key 21, right
// soft key 22, back (VK_ESCAPE, on key-up) 23, talk (VK_F3) 25; any other
// key is not the VM's. Event kinds: 0 pressed, 1 released, 2 repeated, 3
// posted just before every release. Only the running VM (state 1) gets
// keys; while it starts or is paused they are dropped, not queued, and the
// trace line of a dropped key or hot key is flushed to the file at once, as
// those of the state changes are (a reader of the trace sees the drop
// before the window's next message).
//
// A soft key (a bar command, the back key's key-up, or in full screen a
// key-up of VK_F1/VK_F2) is the triple (0, k), (3, k), (1, k).
//
// The VM's key queue holds a few presses; the events it refuses wait in the
// window's backlog (VmKeyBacklog) and are posted again, in the order typed,
// as it frees.
#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>

#include "ce/core/windows_types.h"
#include "ce/substrate/vm_word.h"
#include "port/lcdui_device.h"

// VM key numbers (the digits are 0-9) and event kinds.
inline constexpr int32_t kVmKeyStar = 10;
inline constexpr int32_t kVmKeyPound = 11;
inline constexpr int32_t kVmKeyLeft = 16;
inline constexpr int32_t kVmKeyDown = 19;
inline constexpr int32_t kVmKeyAction = 20;
inline constexpr int32_t kVmKeySoftLeft = 21;
inline constexpr int32_t kVmKeySoftRight = 22;
inline constexpr int32_t kVmKeyBack = 23;
inline constexpr int32_t kVmKeyTalk = 25;
inline constexpr int32_t kVmKeyPressed = 0;
inline constexpr int32_t kVmKeyReleased = 1;
inline constexpr int32_t kVmKeyRepeated = 2;
inline constexpr int32_t kVmKeyClicked = 3;  // posted just before every release

struct VmKeyEvent {
  int32_t kind;
  int32_t code;
};

// What one key message does: the handler's result and the events to post.
struct VmKeyOutcome {
  int32_t result = 0;
  int32_t count = 0;
  VmKeyEvent events[3] = {};
};

// The VM key code of a window key, or -1.
int32_t VmKeyCode(uint32_t virtualKey);
// WM_KEYDOWN (up false) or WM_KEYUP (up true); traces as the handlers do.
VmKeyOutcome VmKeyMessage(bool up, uint32_t virtualKey, uint32_t lParam, int32_t state, bool fullScreen);
// WM_HOTKEY (hot-key code, lParam: key code in the high word).
VmKeyOutcome VmHotKeyMessage(uint32_t code, uint32_t lParam, int32_t state);
// A soft key's triple, or nothing outside state 1.
VmKeyOutcome VmSoftKey(int32_t key, int32_t state);

// The key events the VM's key queue refused, in the order typed, posted
// again as the queue frees; while any wait, new events queue behind them.
// The backlog keeps kVmKeyBacklog events: past that the oldest repeat
// (kind 2) gives way; with none left, a repeat or a press is dropped, and
// with a press its repeats and release, so no key stays down in the
// MIDlet. A release whose press was kept always waits (two events a key
// code at most beyond the bound).
inline constexpr size_t kVmKeyBacklog = 64;

class VmKeyBacklog {
 public:
  // Posts one event into the VM's key queue; 0 when refused.
  using Post = int32_t (*)(int32_t kind, int32_t code);

  // The outcome's events: posted at once while nothing waits, else kept.
  void Add(const VmKeyOutcome& o, Post post);
  // Posts the waiting events until the queue refuses one.
  void Retry(Post post);
  void Clear();
  bool Empty() const { return waiting_.empty(); }

 private:
  void Keep(const VmKeyEvent& e);

  std::deque<VmKeyEvent> waiting_;
  uint32_t droppedPresses_ = 0;  // bit c: the press of code c was dropped
};

// VM_SOFTKEYS operations (wParam).
enum VmSoftkeyOp : uint32_t {
  kSoftkeySetLabel = 0,
  kSoftkeyResetLabels = 1,
  kSoftkeyOp2 = 2,
  kSoftkeyOp3 = 3,
  kSoftkeyOp4 = 4,
  kSoftkeyPaint = 6,
};

// The label record of operation 0, in low memory (its address is the
// message's lParam); the window frees it and its text (vsLow_free).
struct SoftkeyLabelMsg {
  uint32_t index;  // 1 left, 2 right
  VmPtr<char16_t> text;
};
static_assert(sizeof(SoftkeyLabelMsg) == 8);

// The longest label the bar shows, in units.
inline constexpr int32_t kSoftkeyLabelUnits = 63;

// Copies the label into a new record and posts it; a negative length is an
// empty label. The post's result (0: nothing posted, the record freed).
// JkSoftkeySetLabel and the other soft-key operations: port/lcdui_device.h.
// JkSoftkeyResetLabels: port/device.h.

// Frees a posted label record (null allowed).
void VmSoftkeyLabelFree(SoftkeyLabelMsg* message);
