// The installer dialog of Vostel_AMS (template 302): a full-screen text
// with two soft keys, through which the installer thread shows progress and
// asks its questions. One dialog at a time, process-wide.
//
//   installer thread                       UI thread (dialog)
//   InstDialogShowText ── INST_DLG_SET_TEXT (heap copy) ──► static 404
//                      └─ INST_DLG_SET_BUTTONS (codes) ──► key labels
//   InstDialogAsk: clears the answer event and the idle flag, posts as
//   above, waits ◄──── answer event ───── a key: answer sink
//
// Answer codes, one bit per label: 0x1 "Нет" and 0x100 "Отмена" on the
// right key, 0x10 "Да" and 0x1000 "OK" on the left. Each key answers with
// the code of the label it shows (kept in the button beside its text).
//
// The answer sink stores the answer and sets the auto-reset answer event;
// when no question waits (idle flag 1) the answer also goes to the
// listener the opener gave, so the right key during a download cancels it.
// Ask clears the event before it posts, so an answer given before the
// question never answers it.
//
// The dialog traces each text it shows ("Installer text: ...") and then
// the codes of its keys ("Installer keys: 0x..."), flushed: once that line
// is on file the keys answer the question.
//
// Open, close and the sink run on the UI thread; show text, ask and the
// dialog window may be called from any thread. The texts travel inside
// their messages: the dialog frees each copy, and close frees those still
// queued.
#pragma once

#include <cstdint>
#include <string>

#include "ams/ams_dialog.h"
#include "ce/user/window.h"

constexpr UINT INST_DLG_SET_TEXT = WM_USER + 10;
constexpr UINT INST_DLG_SET_BUTTONS = WM_USER + 11;

enum InstAnswer : uint32_t {
  kInstAnswerNo = 0x1,
  kInstAnswerYes = 0x10,
  kInstAnswerCancel = 0x100,
  kInstAnswerOk = 0x1000,
};
constexpr uint32_t kInstYesNo = kInstAnswerNo | kInstAnswerYes;

using InstAnswerListener = void (*)(uint32_t answer);

// Opens the dialog, owned by the main window: 1 when open (already open
// included, the listener then unchanged), 0 when it cannot be made.
int InstDialogOpen(InstAnswerListener listener);
// Closes the dialog when open.
void InstDialogClose();
// Shows the text and the keys of `codes`; returns at once.
void InstDialogShowText(const std::u16string& text, uint32_t codes);
// Shows the question and waits for its answer: the answer's code, 0 when
// the dialog is not open or the wait fails.
uint32_t InstDialogAsk(const std::u16string& text, uint32_t codes);
// The dialog's window, or null.
HWND InstDialogWindow();
// The answer sink: what a key of the dialog calls.
void InstDialogAnswer(uint32_t code);

// The dialog of template 302.
class CInstallerDialog : public AmsDialog {
 public:
  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  HWND bar() const { return bar_; }
  uint32_t lastAnswer() const { return lastAnswer_; }

 private:
  LRESULT OnInitDialog();
  void SetButtons(uint32_t codes);
  // The code of the label the key shows, 0 when the key is disabled.
  uint32_t KeyCode(UINT command) const;

  HWND bar_ = nullptr;
  uint32_t lastAnswer_ = 0;
};
