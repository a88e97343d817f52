// The soft-key bar of a running MIDlet: a menu bar of two buttons (left
// command 401, right 402) whose labels the VM sets through VM_SOFTKEYS.
//
// Labels are kept in two buffers of 64 units (at most 63 and a terminator)
// and reach the buttons only when painted: an empty label hides its
// button, any other shows it enabled with the text.
#pragma once

#include "ce/user/window.h"
#include "port/host/vm_keys.h"

class cSoftKeysMgr {
 public:
  // Creates and shows the bar of RCDATA `resource` of `instance` for
  // `parent` and overrides its keys; 0, or -1 when it cannot be made.
  int Create(HWND parent, HINSTANCE instance, UINT resource);
  void Destroy();
  void Show(bool visible);
  // Takes the label record (freed in every case).
  void setLabel(SoftkeyLabelMsg* message);
  void resetLabels();
  void paintSoftKeys();
  HWND bar() const { return bar_; }
  const char16_t* label(int index) const { return index == 1 ? label1_ : label2_; }

 private:
  void setButton(int command, const char16_t* label);
  HWND bar_ = nullptr;
  HWND parent_ = nullptr;
  char16_t label1_[kSoftkeyLabelUnits + 1] = {};
  char16_t label2_[kSoftkeyLabelUnits + 1] = {};
};
