// Keys and the soft-key porting functions (see vm_keys.h).
#include "port/host/vm_keys.h"

#include <cstring>

#include "ce/substrate/low_memory.h"
#include "port/device.h"
#include "port/host/vm_messages.h"
#include "port/support/tracefile.h"
#include "port/vm_window.h"

namespace {

constexpr uint32_t kVkReturn = 0x0D;
constexpr uint32_t kVkEscape = 0x1B;
constexpr uint32_t kVkLeft = 0x25;
constexpr uint32_t kVkDown = 0x28;
constexpr uint32_t kVkTSoft1 = 0x70;
constexpr uint32_t kVkTSoft2 = 0x71;
constexpr uint32_t kVkTTalk = 0x72;
constexpr uint32_t kVkTStar = 0x77;
constexpr uint32_t kVkTPound = 0x78;
constexpr uint32_t kVkProcessKey = 0x15;
constexpr uint32_t kVkSwallowed = 0x16;

// Bit 30 of a key message's lParam is the key's previous state; set on a key-down, it means the
// key was already down, so the event is a repeat.
constexpr uint32_t kPreviousDown = 1u << 30;

// There is no bound check: events holds three, the most any function here adds (a soft key's
// triple).
void add(VmKeyOutcome* o, int32_t kind, int32_t code) { o->events[o->count++] = {kind, code}; }

int32_t post(uint32_t op, int32_t data) { return VmWndPostMessage(VM_SOFTKEYS, op, data); }

}  // namespace

int32_t VmKeyCode(uint32_t vk) {
  if (vk >= '0' && vk <= '9') return static_cast<int32_t>(vk - '0');
  // Window keys 0x25-0x28 map in order from kVmKeyLeft, e.g. 0x27 gives 18.
  if (vk >= kVkLeft && vk <= kVkDown) return static_cast<int32_t>(vk - kVkLeft) + kVmKeyLeft;
  switch (vk) {
    case kVkTStar:
      return kVmKeyStar;
    case kVkTPound:
      return kVmKeyPound;
    case kVkReturn:
      return kVmKeyAction;
    case kVkTTalk:
      return kVmKeyTalk;
    default:
      return -1;
  }
}

VmKeyOutcome VmSoftKey(int32_t key, int32_t state) {
  VmKeyOutcome o;
  if (state != kVmStateRunning) return o;
  add(&o, kVmKeyPressed, key);
  add(&o, kVmKeyClicked, key);
  add(&o, kVmKeyReleased, key);
  return o;
}

VmKeyOutcome VmKeyMessage(bool up, uint32_t vk, uint32_t lParam, int32_t state, bool fullScreen) {
  TracePrintfW(up ? u"CVmWnd::OnKeyUp\n" : u"CVmWnd::OnKeyDown\n");
  VmKeyOutcome o;
  if (state != kVmStateRunning) {
    TracePrintfW(up ? u"OnKeyUp: ignoring keyup event until VM suspends \n"
                    : u"OnKeyDown: ignoring keydown event until VM suspends \n");
    TraceFlush();
    return o;
  }
  // The low word is the repeat count; a message that folds in more than one repeat is ignored
  // whole, not split into events.
  if ((lParam & 0xFFFF) > 1) return o;
  // Escape and the soft keys act only on key-up. Their key-downs reach VmKeyCode, which has no
  // code for them, so they post nothing.
  if (up && vk == kVkEscape) return VmSoftKey(kVmKeyBack, state);
  if (up && (vk == kVkTSoft1 || vk == kVkTSoft2)) {
    if (!fullScreen) return o;
    return VmSoftKey(vk == kVkTSoft1 ? kVmKeySoftLeft : kVmKeySoftRight, state);
  }
  if (vk == kVkProcessKey || vk == kVkSwallowed) {
    o.result = 1;
    return o;
  }
  const int32_t code = VmKeyCode(vk);
  if (code < 0) return o;
  // Example: '5' released gives (3, 5) then (1, 5); '5' down with bit 30 set gives (2, 5).
  const int32_t kind = up ? kVmKeyReleased : (lParam & kPreviousDown) != 0 ? kVmKeyRepeated : kVmKeyPressed;
  if (kind == kVmKeyReleased) {
    TracePrintfW(u"key is 0x%x\n", code);
    add(&o, kVmKeyClicked, code);
  }
  add(&o, kind, code);
  return o;
}

VmKeyOutcome VmHotKeyMessage(uint32_t code, uint32_t lParam, int32_t state) {
  TracePrintfW(u"CVmWnd::OnHotKey\n");
  VmKeyOutcome o;
  if (state != kVmStateRunning) {
    TracePrintfW(u"OnHotKey: ignoring hot_key event until VM suspends \n");
    TraceFlush();
    return o;
  }
  if (code == kVkTSoft1) TracePrintfW(u"CVmWnd::OnHotKey(VK_TSOFT1)\n");
  if (code == kVkTSoft2) TracePrintfW(u"CVmWnd::OnHotKey(VK_TSOFT2)\n");
  const uint32_t key = lParam >> 16;
  // Hot keys post no events; these four key codes only set the handler's result to 1.
  if (key == 0x75 || key == 0x76 || key == 0x79 || key == kVkEscape) o.result = 1;
  return o;
}

void VmSoftkeyLabelFree(SoftkeyLabelMsg* message) {
  if (message == nullptr) return;
  vsLow_free(message->text.get());
  vsLow_free(message);
}

// A negative length or null text becomes an empty label. The copy gets length + 1 units for its
// terminator, and the length is not cut to kSoftkeyLabelUnits here.
int32_t JkSoftkeySetLabel(const uint16_t* text, int32_t length, int32_t index) {
  if (length < 0 || text == nullptr) length = 0;
  auto* message = static_cast<SoftkeyLabelMsg*>(vsLow_alloc(sizeof(SoftkeyLabelMsg)));
  auto* copy = static_cast<char16_t*>(vsLow_alloc((static_cast<size_t>(length) + 1) * sizeof(char16_t)));
  // If either allocation fails, the other is freed and 0 is returned with nothing posted.
  if (message == nullptr || copy == nullptr) {
    vsLow_free(message);
    vsLow_free(copy);
    return 0;
  }
  if (length > 0) std::memcpy(copy, text, static_cast<size_t>(length) * sizeof(char16_t));
  copy[length] = 0;
  message->index = static_cast<uint32_t>(index);
  message->text = copy;
  const int32_t posted = post(kSoftkeySetLabel, static_cast<int32_t>(vsWord_fromPointer(message)));
  // A refused post leaves the record with no owner, so it and its text are freed here; an accepted
  // one belongs to the window.
  if (posted == 0) VmSoftkeyLabelFree(message);
  return posted;
}

void JkSoftkeyResetLabels() { post(kSoftkeyResetLabels, 0); }
int32_t JkSoftkeyPaint() { return post(kSoftkeyPaint, 0); }
int32_t JkSoftkeyPostOp2(int32_t number) { return post(kSoftkeyOp2, number); }
int32_t JkSoftkeyPostOp3() { return post(kSoftkeyOp3, 0); }
int32_t JkSoftkeyPostOp4(int32_t number) { return post(kSoftkeyOp4, number); }

// Once any event waits, later ones queue behind it even if the queue has room, keeping the typed
// order. Example: if the queue refuses the clicked event of a triple, the press is already posted,
// and both clicked and released wait.
void VmKeyBacklog::Add(const VmKeyOutcome& o, Post post) {
  for (int32_t i = 0; i < o.count; ++i) {
    if (waiting_.empty() && post(o.events[i].kind, o.events[i].code) != 0) continue;
    Keep(o.events[i]);
  }
}

void VmKeyBacklog::Keep(const VmKeyEvent& e) {
  // Key codes are below 32; the bit of a code past them is never set.
  const uint32_t bit = e.code >= 0 && e.code < 32 ? 1u << e.code : 0;
  // After a dropped press, every later event of that code is dropped too until its release, which
  // clears the bit; the MIDlet never sees half a key.
  if ((droppedPresses_ & bit) != 0) {
    if (e.kind == kVmKeyReleased) droppedPresses_ &= ~bit;
    return;
  }
  if (waiting_.size() >= kVmKeyBacklog) {
    auto repeat = waiting_.begin();
    while (repeat != waiting_.end() && repeat->kind != kVmKeyRepeated) ++repeat;
    // When no repeat is left to evict, only repeats and presses are dropped; releases and clicked
    // events are still kept past the bound.
    if (repeat != waiting_.end()) {
      waiting_.erase(repeat);
    } else if (e.kind == kVmKeyRepeated || e.kind == kVmKeyPressed) {
      if (e.kind == kVmKeyPressed) droppedPresses_ |= bit;
      TracePrintfW(u"key backlog full: (%d, %d) dropped\n", e.kind, e.code);
      return;
    }
  }
  waiting_.push_back(e);
}

// Stops at the first refusal and leaves that event at the front for the next retry.
void VmKeyBacklog::Retry(Post post) {
  while (!waiting_.empty() && post(waiting_.front().kind, waiting_.front().code) != 0) waiting_.pop_front();
}

void VmKeyBacklog::Clear() {
  waiting_.clear();
  droppedPresses_ = 0;
}
