// The soft-key bar (see softkeys_mgr.h).
#include "port/host/softkeys_mgr.h"

#include <string>

#include "ce/base/codepage.h"
#include "ce/ui/menubar.h"
#include "ce/ui/resource_defs.h"
#include "port/host/vm_resource_ids.h"
#include "port/host/window_framework.h"
#include "port/support/tracefile.h"

namespace {

// The keys the bar hands to its owner as WM_HOTKEY, without its own action.
constexpr UINT kOverriddenKeys[] = {0x1B, 0x79, 0x75, 0x76};
// Sent as the lParam of SHCMBM_OVERRIDEKEY for each overridden key at Create; kOverrideOff is sent
// at Destroy.
constexpr LPARAM kOverrideOn = 0x30003;
constexpr LPARAM kOverrideOff = 3;

// Copies at most kSoftkeyLabelUnits units and always writes a terminator. A null source gives an
// empty label and a longer one is cut short; `to` must hold kSoftkeyLabelUnits + 1 units.
void copyLabel(char16_t* to, const char16_t* from) {
  int32_t n = 0;
  for (; from != nullptr && n < kSoftkeyLabelUnits && from[n] != 0; ++n) to[n] = from[n];
  to[n] = 0;
}

}  // namespace

int cSoftKeysMgr::Create(HWND parent, HINSTANCE instance, UINT resource) {
  parent_ = parent;
  // On failure it returns before the bar is shown or any key is overridden.
  if (CreateMenuBar(&bar_, resource, instance, parent) == nullptr) return -1;
  UpdateWindow(bar_);
  ShowWindow(bar_, SW_SHOW);
  label1_[0] = 0;
  label2_[0] = 0;
  // Each listed key is handed to the owner as WM_HOTKEY; Destroy sends the same keys back with
  // kOverrideOff before destroying the bar.
  for (UINT key : kOverriddenKeys) SendMessageW(bar_, SHCMBM_OVERRIDEKEY, key, kOverrideOn);
  return 0;
}

void cSoftKeysMgr::Destroy() {
  // Because bar_ is cleared below, a second call returns here.
  if (bar_ == nullptr) return;
  for (UINT key : kOverriddenKeys) SendMessageW(bar_, SHCMBM_OVERRIDEKEY, key, kOverrideOff);
  DestroyWindow(bar_);
  bar_ = nullptr;
}

void cSoftKeysMgr::Show(bool visible) {
  if (bar_ != nullptr) ShowWindow(bar_, visible ? SW_SHOW : SW_HIDE);
}

void cSoftKeysMgr::setLabel(SoftkeyLabelMsg* message) {
  if (message == nullptr) return;
  const char16_t* text = message->text.get();
  TracePrintfW(u" cSoftKeysMgr::setLabel  %d %s \n", static_cast<int>(message->index),
               text != nullptr ? text : u"");
  // An index other than 1 or 2 changes no label, but the record is still freed.
  if (message->index == 1) copyLabel(label1_, text);
  if (message->index == 2) copyLabel(label2_, text);
  // The text has already been copied into the label arrays, so nothing refers to the record after
  // it is freed.
  VmSoftkeyLabelFree(message);
}

void cSoftKeysMgr::resetLabels() {
  TracePrintfW(u" cSoftKeysMgr::resetLabels \n");
  label1_[0] = 0;
  label2_[0] = 0;
}

void cSoftKeysMgr::setButton(int command, const char16_t* label) {
  // TBBUTTONINFOW takes a non-const text pointer, so the label is copied into a local string that
  // lives until SendMessageW returns.
  std::u16string text(label);
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.idCommand = command;
  // An empty label sets only command and state, so the button is hidden and its text left as it
  // was.
  if (text.empty()) {
    info.dwMask = TBIF_COMMAND | TBIF_STATE;
    info.fsState = TBSTATE_HIDDEN;
  } else {
    info.dwMask = TBIF_COMMAND | TBIF_STATE | TBIF_TEXT;
    info.fsState = TBSTATE_ENABLED;
    info.pszText = text.data();
    info.cchText = static_cast<int>(text.size());
  }
  SendMessageW(bar_, TB_SETBUTTONINFOW, static_cast<WPARAM>(command), reinterpret_cast<LPARAM>(&info));
}

void cSoftKeysMgr::paintSoftKeys() {
  TracePrintfW(u" cSoftKeysMgr::paintSoftKeys \n");
  if (bar_ == nullptr) return;
  // The right button shows label 2 and the left shows label 1; labels from setLabel reach the bar
  // only through this call.
  setButton(IDC_VM_SOFTKEY_RIGHT, label2_);
  setButton(IDC_VM_SOFTKEY_LEFT, label1_);
}
