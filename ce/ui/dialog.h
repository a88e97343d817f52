// Dialogs: CreateDialogIndirectParamW and DialogBoxIndirectParamW over
// dialog templates (from the program's resources or a language library),
// the dialog procedure protocol, EndDialog, the dialog's keys, and
// SHInitDialog.
//
// A dialog is a top-level window of class "Dialog" (MessageBoxW's class)
// owned by the given window. Its template is read whole (ce/res/resformats)
// before any window is made. It is placed in dialog units of its font (the
// DS_SETFONT face and size at 96 dpi, else SYSTEM_FONT), relative to the
// work area: x and widths times the font's average character width / 4, y
// and heights times its cell height / 8. Its items are created in template
// order as children with their ids and get WM_SETFONT; WM_INITDIALOG then
// carries the first WS_TABSTOP child, which gets the focus unless the
// procedure answers FALSE.
//
// The procedure's BOOL means "handled". For WM_INITDIALOG, WM_CTLCOLOR*,
// WM_COMPAREITEM, WM_VKEYTOITEM, WM_CHARTOITEM and WM_QUERYDRAGICON it is
// the message's result; for any other handled message the result is the
// dialog's DWL_MSGRESULT. A dialog that gets the focus passes it to the
// control that had it last, else to its first tab stop. Unhandled messages
// get the default handling: Enter posts WM_COMMAND(IDOK), back (VK_ESCAPE)
// and WM_CLOSE WM_COMMAND(IDCANCEL); up and down move the focus over the
// WS_TABSTOP children, wrapping. The programs' loops do not call IsDialogMessage: a
// control passes the keys it does not claim (WM_GETDLGCODE) to its dialog
// through vsCeDialog_controlKey.
//
// Modal: the owner is disabled while a loop on the calling thread
// dispatches every other message (timers, posts, sends) until EndDialog;
// the owner is then enabled and activated again and EndDialog's value
// returned. WM_QUIT ends the loop (the dialog gives 0) and is posted again.
// MessageBoxW runs in the same loop. EndDialog on a modeless dialog hides
// it.
#pragma once

#include <functional>

#include "ce/res/resource.h"
#include "ce/user/window.h"

using DLGPROC = BOOL (*)(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam);

// The template's header; its variable-length parts follow it.
#pragma pack(push, 2)
struct DLGTEMPLATE {
  DWORD style;
  DWORD dwExtendedStyle;
  WORD cdit;
  short x;
  short y;
  short cx;
  short cy;
};
#pragma pack(pop)
static_assert(sizeof(DLGTEMPLATE) == 18, "DLGTEMPLATE is 18 bytes");
using LPCDLGTEMPLATEW = const DLGTEMPLATE*;

constexpr UINT WM_INITDIALOG = 0x0110;
constexpr UINT WM_COMPAREITEM = 0x0039;
constexpr UINT WM_VKEYTOITEM = 0x002E;
constexpr UINT WM_CHARTOITEM = 0x002F;
constexpr UINT WM_QUERYDRAGICON = 0x0037;
constexpr UINT WM_CTLCOLORMSGBOX = 0x0132;
constexpr UINT WM_CTLCOLORSTATIC = 0x0138;

constexpr DWORD WS_TABSTOP = 0x00010000;
constexpr DWORD DS_SETFONT = 0x00000040;

// A dialog's fields (GetWindowLongW, SetWindowLongW).
constexpr int DWL_MSGRESULT = 0;
constexpr int DWL_DLGPROC = 4;
constexpr int DWL_USER = 8;
constexpr int DLGWINDOWEXTRA = 12;

// WM_GETDLGCODE answers: the keys a control claims.
constexpr LRESULT DLGC_WANTARROWS = 0x0001;
constexpr LRESULT DLGC_WANTALLKEYS = 0x0004;

// The dialog, or null: ERROR_INVALID_DATA for a template that does not
// hold, ERROR_CANNOT_FIND_WND_CLASS for an item of an unknown class, the
// window errors otherwise.
HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam);
// EndDialog's value; 0 when WM_QUIT ended it; -1 when no dialog was made.
intptr_t DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                 LPARAM initParam);
// Ends a modal dialog with `result` (its loop returns it) or hides a
// modeless one; FALSE with ERROR_INVALID_WINDOW_HANDLE for no dialog.
BOOL EndDialog(HWND dialog, intptr_t result);

// The dialog's child with the id, else null with
// ERROR_CONTROL_ID_NOT_FOUND.
HWND GetDlgItem(HWND dialog, int id);
BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text);
UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount);

struct SHINITDLGINFO {
  DWORD dwMask;
  HWND hDlg;
  DWORD dwFlags;
};
constexpr DWORD SHIDIM_FLAGS = 0x0001;
constexpr DWORD SHIDIF_SIZEDLGFULLSCREEN = 0x0004;

// With SHIDIF_SIZEDLGFULLSCREEN the dialog becomes the work area less the
// menu bar; FALSE with ERROR_INVALID_PARAMETER for no dialog.
BOOL SHInitDialog(SHINITDLGINFO* info);

// ---- Within ce/ui ----

// The "Dialog" class, registered once per process.
void vsCeDialog_registerClass();
// The modal loop: dispatches the calling thread's messages until done()
// holds. False when WM_QUIT ended it (posted again).
bool vsCeDialog_runModal(const std::function<bool()>& done);
// A key message a control does not claim: given to its dialog's default
// handling. True when the control's parent is a dialog, which took it.
bool vsCeDialog_controlKey(HWND control, UINT message, WPARAM key, LPARAM lParam);
// The dialog's pixel size of a template rectangle in its dialog units.
RECT vsCeDialog_unitsToPixels(HWND dialog, RECT units);
