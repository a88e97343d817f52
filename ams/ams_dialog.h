// The dialog base of Vostel_AMS: every dialog of the program (list window,
// installer, suite information, rules, About, settings) is an AmsDialog,
// made from its template in the application object's resource handle and
// driven by one shared dialog procedure.
//
// Binding: the creating call enters the object in the application object's
// list of windows being created (its thread's record) just before the
// dialog is made; the shared procedure takes that record at the dialog's
// first message and from then on finds the object by the dialog's handle.
// WM_DESTROY detaches the window and then calls FinalMessage once; the
// object outlives its window and its owner deletes it.
//
// Results: when ProcessMessage handles a message, the procedure returns its
// result itself for WM_INITDIALOG, the WM_CTLCOLOR messages,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON; for
// every other message the result goes to DWL_MSGRESULT and the procedure
// answers TRUE. An unhandled message answers FALSE (the default handling).
#pragma once

#include <cstdint>

#include "ams/ams_resource_ids.h"
#include "ce/ui/dialog.h"
#include "ce/ui/updown.h"

// Templates: 301 list window and 302 installer dialog are modeless, the
// others modal.
enum AmsDialogTemplate : UINT {
  kAmsDialogList = IDD_AMS_LIST,
  kAmsDialogInstaller = IDD_AMS_INSTALLER,
  kAmsDialogAbout = IDD_AMS_ABOUT,
  kAmsDialogSettings = IDD_AMS_SETTINGS,
  kAmsDialogRules = IDD_AMS_RULES,
  kAmsDialogSuiteInfo = IDD_AMS_SUITE_INFO,
};

// The styles of the dialogs' spin boxes (an up-down with a list box buddy).
constexpr DWORD kAmsSpinStyles =
    UDS_WRAP | UDS_SETBUDDYINT | UDS_ALIGNRIGHT | UDS_ARROWKEYS | UDS_HORZ | UDS_EXPANDABLE;

// A child control of the dialog (WS_CHILD added), with the id (-1: none).
HWND AmsCreateControl(HWND dialog, const char16_t* cls, const char16_t* text, DWORD style, int x, int y,
                      int width, int height, int id);

class AmsDialog {
 public:
  AmsDialog() = default;
  virtual ~AmsDialog();
  AmsDialog(const AmsDialog&) = delete;
  AmsDialog& operator=(const AmsDialog&) = delete;

  // True when handled, with the message's result in *result.
  virtual bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) = 0;
  virtual DLGPROC GetDialogProc();
  // After WM_DESTROY has detached the window.
  virtual void FinalMessage() {}

  // Modeless: the dialog, or null.
  HWND Create(UINT templateId, HWND owner);
  // Modal: EndDialog's value, or -1 when no dialog could be made.
  intptr_t DoModal(UINT templateId, HWND owner);

  HWND window() const { return window_; }

 protected:
  // WM_COMMAND 1 (OK) and 2 (Cancel) end the dialog with the command: true
  // when this message was one.
  bool EndOnOkOrCancel(UINT message, WPARAM wParam, LRESULT* result);

 private:
  friend BOOL AmsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
  // Enters the object, makes the dialog of the template with `make` and
  // drops the record a dialog that never got a message left; `failed`
  // without a template.
  template <class Result, class Make>
  Result MakeBound(UINT templateId, Result failed, Make make);
  HWND window_ = nullptr;
  bool bound_ = false;  // the last creating call's dialog took the record
};

// The shared dialog procedure (see above).
BOOL AmsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
