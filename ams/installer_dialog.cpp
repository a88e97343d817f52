// The installer dialog of Vostel_AMS (see installer_dialog.h).
#include "ams/installer_dialog.h"

#include <atomic>
#include <memory>

#include "ams/ams_strings.h"
#include "ams/ams_wnd.h"
#include "ce/core/event.h"
#include "ce/core/wait.h"
#include "ce/ui/dialog.h"
#include "ce/ui/menubar.h"
#include "ce/user/queue.h"
#include "port/host/app_object.h"
#include "port/host/window_framework.h"
#include "port/support/tracefile.h"

namespace {

// The keys' labels, in the order the codes are applied: a later code on
// the same key replaces an earlier one.
struct KeyLabel {
  // The answer bit this label stands for; it is stored in the key's button data, and KeyCode reads
  // it back when the key is pressed.
  uint32_t code;
  UINT command;  // IDC_AMS_OK left, IDC_AMS_CANCEL right
  UINT text;
};
// Rows are applied top to bottom, so the right key ends with whichever of "No" and "Cancel" comes
// later. For example, codes 0x101 (No and Cancel) leave the right key on Cancel. kInstYesNo (0x11)
// puts No on the right key and Yes on the left.
constexpr KeyLabel kKeyLabels[] = {
    {kInstAnswerNo, IDC_AMS_CANCEL, IDS_AMS_INST_NO},
    {kInstAnswerYes, IDC_AMS_OK, IDS_AMS_INST_YES},
    {kInstAnswerCancel, IDC_AMS_CANCEL, IDS_AMS_INST_CANCEL},
    {kInstAnswerOk, IDC_AMS_OK, IDS_AMS_INST_OK},
};

// Shared between the UI thread and the installer thread. The atomic fields are the ones Ask,
// ShowText and the window query read from other threads.
struct InstDialogState {
  // Auto-reset: a single SetEvent wakes one wait, and the event then clears itself.
  HANDLE answerEvent = nullptr;  // auto-reset
  InstAnswerListener listener = nullptr;
  std::atomic<uint32_t> lastAnswer{0};
  uint8_t open = 0;
  std::unique_ptr<CInstallerDialog> dialog;
  std::atomic<HWND> window{nullptr};
  // The sink uses this flag to choose between waking a waiting Ask and calling the listener.
  std::atomic<uint8_t> idle{1};  // no question waits for its answer
};

// A function-local static, made on first use and kept for the rest of the process.
InstDialogState& lState() {
  static InstDialogState state;
  return state;
}

// Writes the key's enabled state and its answer code into the menu-bar button. A null text leaves
// the current label, and state 0 disables the key, so KeyCode then reports 0.
void lSetKey(HWND bar, UINT command, uint32_t code, const std::u16string* text, BYTE state) {
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE | TBIF_LPARAM | (text != nullptr ? TBIF_TEXT : 0);
  info.fsState = state;
  info.lParam = code;
  info.pszText = text != nullptr ? const_cast<char16_t*>(text->c_str()) : nullptr;
  SendMessageW(bar, TB_SETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info));
}

}  // namespace

int InstDialogOpen(InstAnswerListener listener) {
  InstDialogState& s = lState();
  // A second open keeps the first listener and dialog.
  if (s.open != 0) return 1;
  s.listener = listener;
  s.dialog = std::make_unique<CInstallerDialog>();
  const HWND window = s.dialog->Create(kAmsDialogInstaller, AmsMainWindow());
  // On failure everything set so far is undone, so a later open can try again.
  if (window == nullptr) {
    s.dialog.reset();
    s.listener = nullptr;
    return 0;
  }
  ShowWindow(window, SW_SHOW);
  // If the event cannot be made, texts are still shown, but Ask returns 0 at once.
  s.answerEvent = CreateEventW(nullptr, FALSE, FALSE, nullptr);
  // These values are reset so that an answer from an earlier session is never reported.
  s.idle = 1;
  s.lastAnswer = 0;
  s.window = window;
  s.open = 1;
  return 1;
}

void InstDialogClose() {
  InstDialogState& s = lState();
  if (s.open == 0) return;
  // The listener is cleared first, so a key pressed during teardown reaches no one.
  s.listener = nullptr;
  // Swapping the window to null stops ShowText on other threads from posting new texts before the
  // queue is drained.
  const HWND window = s.window.exchange(nullptr);
  // Texts still queued for the dialog are freed with their messages.
  MSG queued{};
  while (PeekMessageW(&queued, window, INST_DLG_SET_TEXT, INST_DLG_SET_TEXT, PM_REMOVE))
    delete reinterpret_cast<std::u16string*>(queued.lParam);
  if (s.answerEvent != nullptr) CloseHandle(s.answerEvent);
  s.answerEvent = nullptr;
  // The dialog may already have been destroyed along with its owner.
  if (IsWindow(window)) DestroyWindow(window);
  s.dialog.reset();
  s.open = 0;
}

HWND InstDialogWindow() {
  const HWND window = lState().window.load();
  // A stale handle that no longer names a window is also reported as null.
  return window != nullptr && IsWindow(window) ? window : nullptr;
}

void InstDialogShowText(const std::u16string& text, uint32_t codes) {
  const HWND window = lState().window.load();
  if (window == nullptr) return;
  // The heap copy travels inside the message, so the caller's string need not outlive it. If the
  // post fails, the copy is freed here.
  auto* copy = new std::u16string(text);
  if (!PostMessageW(window, INST_DLG_SET_TEXT, 0, reinterpret_cast<LPARAM>(copy))) delete copy;
  // The keys are posted after the text, so the dialog traces the text before the keys.
  PostMessageW(window, INST_DLG_SET_BUTTONS, codes, 0);
}

// Blocks with no timeout until the sink sets the event. Called on the UI thread, it would block
// the very loop that delivers the key press.
uint32_t InstDialogAsk(const std::u16string& text, uint32_t codes) {
  InstDialogState& s = lState();
  const HANDLE event = s.answerEvent;
  if (s.window.load() == nullptr || event == nullptr) return 0;
  // Clears an answer given before this question; otherwise the auto-reset event would still be set
  // and would end the wait at once.
  ResetEvent(event);
  // Idle is cleared before posting, so a key pressed after the question appears wakes this wait
  // rather than the listener.
  s.idle = 0;
  InstDialogShowText(text, codes);
  const DWORD waited = WaitForSingleObject(event, INFINITE);
  s.idle = 1;
  return waited == WAIT_OBJECT_0 ? s.lastAnswer.load() : 0;
}

void InstDialogAnswer(uint32_t code) {
  InstDialogState& s = lState();
  // Whether a question waits is read before the event wakes it: once
  // awake, its thread marks the dialog idle again, and the answer would
  // reach the listener too.
  const bool asked = s.idle.load() == 0;
  s.lastAnswer = code;
  if (s.answerEvent != nullptr) SetEvent(s.answerEvent);
  // Example: during a download no question waits, so a right-key Cancel calls the listener with
  // 0x100. During Ask, the same key only wakes the wait.
  if (!asked && s.listener != nullptr) s.listener(code);
}

bool CInstallerDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  switch (message) {
    case WM_INITDIALOG:
      *result = OnInitDialog();
      return true;
    case INST_DLG_SET_TEXT: {
      // The unique_ptr takes ownership of the posted copy, so it is freed on every path. A null
      // lParam shows an empty text.
      const std::unique_ptr<std::u16string> text(reinterpret_cast<std::u16string*>(lParam));
      const char16_t* shown = text != nullptr ? text->c_str() : u"";
      SetDlgItemTextW(window(), IDC_AMS_INST_TEXT, shown);
      TracePrintfUnboundedW(u"Installer text: %s\n", shown);
      lastAnswer_ = 0;
      *result = 0;
      return true;
    }
    case INST_DLG_SET_BUTTONS:
      SetButtons(static_cast<uint32_t>(wParam));
      // The keys are live once this line is on file.
      TracePrintfW(u"Installer keys: 0x%x\n", static_cast<unsigned>(wParam));
      TraceFlush();
      *result = 0;
      return true;
    case WM_COMMAND: {
      // Only the two soft keys are handled; any other command goes to the base dialog.
      const auto command = static_cast<UINT>(wParam & 0xFFFF);
      if (command != IDC_AMS_OK && command != IDC_AMS_CANCEL) return false;
      const uint32_t code = KeyCode(command);
      // A disabled key reads as 0 and answers nothing.
      if (code != 0) {
        lastAnswer_ = code;
        InstDialogAnswer(code);
      }
      *result = 0;
      return true;
    }
    default:
      return false;
  }
}

LRESULT CInstallerDialog::OnInitDialog() {
  const HWND dialog = window();
  SetWindowTextW(dialog, u"Vostel Installer");
  CreateMenuBar(&bar_, IDR_AMS_OK_CANCEL_MENUBAR, gAppObject.resourceInstance(), dialog);
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&init);
  const HWND text = GetDlgItem(dialog, IDC_AMS_INST_TEXT);
  RECT client{};
  GetClientRect(dialog, &client);
  RECT place{};
  GetWindowRect(text, &place);
  POINT origin{0, 0};
  ClientToScreen(dialog, &origin);
  // Converts the text control's screen position into dialog client coordinates, keeping its top
  // from the template. It then fills the rest of the dialog with 3-pixel margins; for example, a
  // 240-pixel-wide client gives x 3 and width 234.
  const POINT top{place.left - origin.x, place.top - origin.y};
  SetWindowPos(text, nullptr, 3, top.y, client.right - client.left - 6,
               client.bottom - client.top - top.y - 3, SWP_NOZORDER);
  ShowWindow(text, SW_SHOW);
  ShowWindow(dialog, SW_SHOW);
  if (bar_ != nullptr) {
    // Until the first question the keys answer as their labels read.
    lSetKey(bar_, IDC_AMS_OK, kInstAnswerOk, nullptr, TBSTATE_ENABLED);
    lSetKey(bar_, IDC_AMS_CANCEL, kInstAnswerCancel, nullptr, TBSTATE_ENABLED);
    ShowWindow(bar_, SW_SHOW);
    UpdateWindow(bar_);
  }
  return 1;
}

void CInstallerDialog::SetButtons(uint32_t codes) {
  // Without a menu bar, no key can answer.
  if (bar_ == nullptr) return;
  ShowWindow(bar_, SW_SHOW);
  UpdateWindow(bar_);
  // Both keys are first disabled with code 0. A key that no bit in `codes` names stays disabled,
  // and `codes` 0 leaves neither key able to answer.
  lSetKey(bar_, IDC_AMS_OK, 0, nullptr, 0);
  lSetKey(bar_, IDC_AMS_CANCEL, 0, nullptr, 0);
  for (const KeyLabel& key : kKeyLabels) {
    if ((codes & key.code) == 0) continue;
    const std::u16string label = AmsLoadString(key.text);
    lSetKey(bar_, key.command, key.code, &label, TBSTATE_ENABLED);
  }
}

uint32_t CInstallerDialog::KeyCode(UINT command) const {
  if (bar_ == nullptr) return 0;
  TBBUTTONINFOW info{};
  info.cbSize = sizeof info;
  info.dwMask = TBIF_STATE | TBIF_LPARAM | TBIF_COMMAND;
  // A failed query reads as no answer.
  if (SendMessageW(bar_, TB_GETBUTTONINFOW, command, reinterpret_cast<LPARAM>(&info)) < 0) return 0;
  return (info.fsState & TBSTATE_ENABLED) != 0 ? static_cast<uint32_t>(info.lParam) : 0;
}
