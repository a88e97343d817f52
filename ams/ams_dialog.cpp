// The dialog base of Vostel_AMS (see ams_dialog.h).
#include "ams/ams_dialog.h"

#include <map>

#include "ce/proc/process.h"
#include "ce/res/resource.h"
#include "ce/ui/msgbox.h"
#include "port/host/app_object.h"

namespace {

// The dialogs of the program's UI thread by their handles.
std::map<HWND, AmsDialog*>& lDialogs() {
  // A function-local static, so the map is built on first use.
  static std::map<HWND, AmsDialog*> dialogs;
  return dialogs;
}

bool lReturnsDirectly(UINT message) {
  // WM_CTLCOLORMSGBOX through WM_CTLCOLORSTATIC are consecutive message numbers, so one range test
  // covers all the WM_CTLCOLOR messages.
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
         message == WM_QUERYDRAGICON;
}

const DLGTEMPLATE* lTemplate(UINT templateId) {
  const HINSTANCE resources = gAppObject.resourceInstance();
  const HRSRC found = FindResourceW(resources, MAKEINTRESOURCEW(templateId), RT_DIALOG);
  // A missing or unloadable template yields null, which MakeBound turns into its failed value
  // before any record is entered.
  if (found == nullptr) return nullptr;
  const HGLOBAL loaded = LoadResource(resources, found);
  return loaded != nullptr ? static_cast<const DLGTEMPLATE*>(LockResource(loaded)) : nullptr;
}

}  // namespace

HWND AmsCreateControl(HWND dialog, const char16_t* cls, const char16_t* text, DWORD style, int x, int y,
                      int width, int height, int id) {
  // For a child window the HMENU slot carries the control id; going through intptr_t turns -1 into
  // an all-ones handle value.
  return CreateWindowExW(0, cls, text, WS_CHILD | style, x, y, width, height, dialog,
                         reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), kProgramInstance, nullptr);
}

AmsDialog::~AmsDialog() {
  // Erasing the entry keeps AmsDialogProc from dispatching to this object after it is gone, when
  // its window still exists.
  if (window_ != nullptr) lDialogs().erase(window_);
}

DLGPROC AmsDialog::GetDialogProc() { return AmsDialogProc; }

bool AmsDialog::EndOnOkOrCancel(UINT message, WPARAM wParam, LRESULT* result) {
  // Only the low word of wParam is the command id; the notification code in the high word is
  // ignored.
  const auto command = static_cast<UINT>(wParam & 0xFFFF);
  if (message != WM_COMMAND || (command != IDOK && command != IDCANCEL)) return false;
  // DoModal therefore returns 1 for OK and 2 for Cancel.
  EndDialog(window_, command);
  *result = 0;
  return true;
}

template <class Result, class Make>
Result AmsDialog::MakeBound(UINT templateId, Result failed, Make make) {
  const DLGTEMPLATE* dialogTemplate = lTemplate(templateId);
  if (dialogTemplate == nullptr) return failed;
  CreateWndData record;
  // Reset before each creation so bound_ tells only whether this call's dialog took its record.
  bound_ = false;
  gAppObject.AddCreateWndData(&record, this);
  // For a modal dialog this returns only after the dialog has ended. Its messages, including the
  // first one that sets bound_, all run inside this call.
  const Result result = make(dialogTemplate);
  // A dialog that never got a message (its creation failed) leaves its
  // record behind; it must not bind the thread's next dialog. Records are
  // taken latest first, so this one is the thread's latest.
  if (!bound_) gAppObject.ExtractCreateWndData();
  return result;
}

HWND AmsDialog::Create(UINT templateId, HWND owner) {
  return MakeBound<HWND>(templateId, nullptr, [&](const DLGTEMPLATE* dialogTemplate) {
    return CreateDialogIndirectParamW(gAppObject.resourceInstance(), dialogTemplate, owner, GetDialogProc(),
                                      0);
  });
}

intptr_t AmsDialog::DoModal(UINT templateId, HWND owner) {
  return MakeBound<intptr_t>(templateId, -1, [&](const DLGTEMPLATE* dialogTemplate) {
    return DialogBoxIndirectParamW(gAppObject.resourceInstance(), dialogTemplate, owner, GetDialogProc(), 0);
  });
}

BOOL AmsDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
  auto& dialogs = lDialogs();
  auto found = dialogs.find(dialog);
  AmsDialog* object = nullptr;
  if (found != dialogs.end()) {
    object = found->second;
  } else {
    // A handle not yet in the map is bound on its first message to the latest record. With no
    // record the message gets default handling and no object.
    object = static_cast<AmsDialog*>(gAppObject.ExtractCreateWndData());
    if (object == nullptr) return FALSE;
    object->window_ = dialog;
    object->bound_ = true;
    // From here on the dialog's messages are found by handle and no record is taken.
    dialogs[dialog] = object;
  }
  LRESULT result = 0;
  const bool handled = object->ProcessMessage(message, wParam, lParam, &result);
  if (message == WM_DESTROY) {
    dialogs.erase(dialog);
    object->window_ = nullptr;
    // After FinalMessage the procedure reads only its locals, never the object.
    object->FinalMessage();
  }
  if (!handled) return FALSE;
  if (lReturnsDirectly(message)) return static_cast<BOOL>(result);
  // The result is stored truncated to LONG before the procedure answers TRUE.
  SetWindowLongW(dialog, DWL_MSGRESULT, static_cast<LONG>(result));
  return TRUE;
}
