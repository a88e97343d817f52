// Dialogs (see dialog.h): one DialogState per dialog window of this
// process, in a table under a lock; the "Dialog" class procedure runs the
// dialog procedure protocol and the default handling.
#include "ce/ui/dialog.h"

#include <functional>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "ce/core/thread.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/font.h"
#include "ce/gdi/objects.h"
#include "ce/gdi/text.h"
#include "ce/res/resformats.h"
#include "ce/ui/listbox.h"
#include "ce/ui/listview.h"
#include "ce/ui/msgbox.h"
#include "ce/ui/static.h"
#include "ce/ui/updown.h"
#include "ce/user/queue.h"
#include "ce/user/screen.h"

namespace {

constexpr const char16_t* kDialogClass = u"Dialog";
// Used as the read limit when vsCeRes_dataSize reports no size for the template pointer.
constexpr size_t kUnsizedTemplateBytes = 0xFFFF;  // a template not among the resources
constexpr int kDpi = 96;
// Together these turn points into pixels. Example: 9 pt gives scale(9, 96, 72) = (864 + 36) / 72 =
// 12 pixels.
constexpr int kPointsPerInch = 72;
constexpr const char16_t* kAverageSample = u"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";

// One entry per dialog. stateOf copies it out under the lock, so the procedure is called without
// the lock held. EndDialog sets `ended` and `result`, and the modal loop polls them. `font` is
// deleted on WM_DESTROY only when `ownFont` is set.
struct DialogState {
  DLGPROC proc;
  bool modal;
  bool ended;
  intptr_t result;
  int baseX, baseY;  // pixels per 4 horizontal and 8 vertical dialog units
  HFONT font;
  bool ownFont;
  HWND lastFocus;
};

// Allocated and never freed, so the lock and the table still exist when windows are destroyed
// during static destruction at exit.
std::mutex& tableLock() {
  static auto* lock = new std::mutex;
  return *lock;
}
std::unordered_map<HWND, DialogState>& dialogs() {
  static auto* map = new std::unordered_map<HWND, DialogState>;
  return *map;
}
// The dialog this thread is creating: its class procedure treats the
// window as a dialog before its state is entered.
thread_local bool tCreating = false;

// Looks up by vsCeWindow_canonical(hwnd), the same key createDialog stores under, so every lookup
// must use it. It fills *state with a copy.
bool stateOf(HWND hwnd, DialogState* state) {
  std::lock_guard<std::mutex> guard(tableLock());
  auto it = dialogs().find(vsCeWindow_canonical(hwnd));
  if (it == dialogs().end()) return false;
  *state = it->second;
  return true;
}

template <typename F>
bool update(HWND hwnd, F change) {
  std::lock_guard<std::mutex> guard(tableLock());
  auto it = dialogs().find(vsCeWindow_canonical(hwnd));
  if (it == dialogs().end()) return false;
  change(it->second);
  return true;
}

// Messages whose answer is the procedure's own value.
bool answersItself(UINT message) {
  // The WM_CTLCOLORMSGBOX..WM_CTLCOLORSTATIC range (0x0132-0x0138) covers every WM_CTLCOLOR*
  // message.
  return message == WM_INITDIALOG || (message >= WM_CTLCOLORMSGBOX && message <= WM_CTLCOLORSTATIC) ||
         message == WM_COMPAREITEM || message == WM_VKEYTOITEM || message == WM_CHARTOITEM ||
         message == WM_QUERYDRAGICON;
}

bool takesFocus(HWND child) {
  const auto style = static_cast<DWORD>(GetWindowLongW(child, GWL_STYLE));
  // A child takes the focus only if it is a tab stop, visible and enabled.
  return (style & WS_TABSTOP) != 0 && (style & WS_VISIBLE) != 0 && (style & WS_DISABLED) == 0;
}

void focusControl(HWND dialog, HWND control) {
  // The child is recorded first, so a later WM_SETFOCUS to the dialog returns the focus to it.
  update(dialog, [&](DialogState& s) { s.lastFocus = control; });
  SetFocus(control);
}

// The next (or previous) focusable child after the focus, wrapping.
void moveFocus(HWND dialog, bool forward) {
  std::vector<HWND> children;
  vsCeWindow_children(dialog, &children);
  const HWND focus = GetFocus();
  const int n = static_cast<int>(children.size());
  int at = -1;
  for (int i = 0; i < n; ++i)
    if (children[static_cast<size_t>(i)] == focus) at = i;
  for (int step = 1; step <= n; ++step) {
    // C++ % can be negative, hence the +n and the second %. Example: n=4, at=0, backward step 1
    // gives ((0-1)%4+4)%4 = 3. With no focused child, forward starts at index 0 and backward at
    // n-1. With no children nothing happens.
    const int i = at < 0 ? (forward ? step - 1 : n - step) : ((at + (forward ? step : -step)) % n + n) % n;
    if (takesFocus(children[static_cast<size_t>(i)])) {
      focusControl(dialog, children[static_cast<size_t>(i)]);
      return;
    }
  }
}

LRESULT defaultHandling(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_KEYDOWN:
      // Enter and Escape post their WM_COMMAND, so the command arrives only after this key message
      // has been handled.
      if (wParam == VK_RETURN) {
        PostMessageW(hwnd, WM_COMMAND, IDOK, 0);
      } else if (wParam == VK_ESCAPE) {
        PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      } else if (wParam == VK_UP || wParam == VK_DOWN) {
        moveFocus(hwnd, wParam == VK_DOWN);
      }
      return 0;
    case WM_CLOSE:
      PostMessageW(hwnd, WM_COMMAND, IDCANCEL, 0);
      return 0;
    case WM_PAINT: {  // the class brush erases it
      PAINTSTRUCT ps;
      BeginPaint(hwnd, &ps);
      EndPaint(hwnd, &ps);
      return 0;
    }
    case WM_SETFOCUS: {
      // The control that had the focus, else the first tab stop.
      DialogState s;
      // The stored handle is used only while it is still a live child of this dialog; otherwise
      // the first tab stop is chosen.
      if (stateOf(hwnd, &s) && s.lastFocus != nullptr && IsWindow(s.lastFocus) &&
          GetParent(s.lastFocus) == vsCeWindow_canonical(hwnd)) {
        SetFocus(s.lastFocus);
        return 0;
      }
      std::vector<HWND> children;
      vsCeWindow_children(hwnd, &children);
      for (HWND child : children) {
        if (takesFocus(child)) {
          focusControl(hwnd, child);
          break;
        }
      }
      return 0;
    }
    case WM_DESTROY: {
      DialogState s{};
      bool found;
      {
        // The entry is removed under the lock, but the font is deleted after the lock is released.
        // Later messages to this window no longer find a state and go to the message box
        // procedure.
        std::lock_guard<std::mutex> guard(tableLock());
        auto it = dialogs().find(vsCeWindow_canonical(hwnd));
        found = it != dialogs().end();
        if (found) {
          s = it->second;
          dialogs().erase(it);
        }
      }
      if (found && s.ownFont) DeleteObject(s.font);
      return 0;
    }
    default:
      return DefWindowProcW(hwnd, message, wParam, lParam);
  }
}

LRESULT dialogWindowProc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam) {
  DialogState s;
  const bool dialog = stateOf(hwnd, &s);
  // A "Dialog" window with no state, while no dialog is being created, is a message box. During
  // creation no state exists yet, so `proc` is not called and the default handling answers.
  if (!dialog && !tCreating) return vsCeMsgBox_windowProc(hwnd, message, wParam, lParam);
  const BOOL handled = dialog && s.proc != nullptr ? s.proc(hwnd, message, wParam, lParam) : FALSE;
  // WM_DESTROY always reaches the default handling after the procedure, so the entry is removed
  // and the font freed whatever the procedure answered.
  if (message == WM_DESTROY) return defaultHandling(hwnd, message, wParam, lParam);
  if (answersItself(message))
    return handled != FALSE ? handled : defaultHandling(hwnd, message, wParam, lParam);
  // For other handled messages the procedure sets the result in its DWL_MSGRESULT field.
  if (handled != FALSE) return GetWindowLongW(hwnd, DWL_MSGRESULT);
  return defaultHandling(hwnd, message, wParam, lParam);
}

// The font's dialog base units: the 52 letters' average width (rounded) and
// the cell height.
void baseUnits(HFONT font, int* x, int* y) {
  HDC dc = CreateCompatibleDC(nullptr);
  SelectObject(dc, font);
  SIZE size{};
  GetTextExtentPoint32W(dc, kAverageSample, 52, &size);
  TEXTMETRICW metrics{};
  GetTextMetricsW(dc, &metrics);
  DeleteDC(dc);
  *x = (size.cx / 26 + 1) / 2;
  *y = metrics.tmHeight;
}

int scale(int value, int numerator, int denominator) {
  const int64_t product = static_cast<int64_t>(value) * numerator;
  // The 64-bit product avoids overflow, and the result rounds half away from zero. Example:
  // scale(-3, 6, 4) gives (-18 - 2) / 4 = -5.
  return static_cast<int>((product + (product >= 0 ? denominator / 2 : -denominator / 2)) / denominator);
}

const char16_t* predefinedClass(uint16_t atom) {
  // Maps the template's class ordinals 0x0080-0x0085 to class names. For any other atom the item's
  // className is used.
  switch (atom) {
    case 0x0080:
      return u"BUTTON";
    case 0x0081:
      return u"EDIT";
    case 0x0082:
      return u"STATIC";
    case 0x0083:
      return u"LISTBOX";
    case 0x0084:
      return u"SCROLLBAR";
    case 0x0085:
      return u"COMBOBOX";
    default:
      return nullptr;
  }
}

HWND createDialog(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                  LPARAM initParam, bool modal) {
  const auto* bytes = reinterpret_cast<const uint8_t*>(dialogTemplate);
  const size_t known = vsCeRes_dataSize(bytes);
  CeDialogTemplate t;
  if (bytes == nullptr || !vsCeRes_readDialog(bytes, known != 0 ? known : kUnsizedTemplateBytes, &t)) {
    SetLastError(ERROR_INVALID_DATA);
    return nullptr;
  }
  vsCeDialog_registerClass();
  HFONT font = static_cast<HFONT>(GetStockObject(SYSTEM_FONT));
  bool ownFont = false;
  if (t.hasFont) {
    LOGFONTW logFont{};
    // A negative lfHeight asks for that character height. Example: 8 pt gives -scale(8, 96, 72) =
    // -(804/72) = -11.
    logFont.lfHeight = -scale(t.pointSize, kDpi, kPointsPerInch);
    logFont.lfWeight = 400;
    // At most LF_FACESIZE-1 characters are copied, and the zeroed LOGFONTW keeps the name
    // terminated.
    for (size_t i = 0; i < t.face.size() && i + 1 < LF_FACESIZE; ++i) logFont.lfFaceName[i] = t.face[i];
    // If the font cannot be made, the dialog silently keeps SYSTEM_FONT.
    if (HFONT made = CreateFontIndirectW(&logFont)) {
      font = made;
      ownFont = true;
    }
  }
  int bx, by;
  baseUnits(font, &bx, &by);
  // WS_VISIBLE is removed so the window appears only after its items and WM_INITDIALOG. WS_CHILD
  // is removed because the dialog is always top-level.
  const DWORD style = t.style & ~(WS_VISIBLE | WS_CHILD);
  // Set only around CreateWindowExW, so the messages sent during creation take the dialog path and
  // not the message box path.
  tCreating = true;
  HWND hwnd = CreateWindowExW(t.exStyle, kDialogClass, t.caption.c_str(), style,
                              kDefaultWindowX + scale(t.x, bx, 4), kDefaultWindowY + scale(t.y, by, 8),
                              scale(t.cx, bx, 4), scale(t.cy, by, 8), owner, nullptr, instance, nullptr);
  tCreating = false;
  if (hwnd == nullptr) {
    if (ownFont) DeleteObject(font);
    return nullptr;
  }
  {
    std::lock_guard<std::mutex> guard(tableLock());
    // The entry is added before any child exists, so child notifications and WM_INITDIALOG reach
    // `proc`.
    dialogs()[vsCeWindow_canonical(hwnd)] =
        DialogState{proc, modal, false, 0, bx, by, font, ownFont, nullptr};
  }
  HWND firstStop = nullptr;
  for (const CeDialogItem& item : t.items) {
    const char16_t* predefined = predefinedClass(item.classAtom);
    const std::u16string className = predefined != nullptr ? predefined : item.className;
    HWND child = CreateWindowExW(item.exStyle, className.c_str(), item.text.c_str(), item.style | WS_CHILD,
                                 scale(item.x, bx, 4), scale(item.y, by, 8), scale(item.cx, bx, 4),
                                 scale(item.cy, by, 8), hwnd,
                                 reinterpret_cast<HMENU>(static_cast<uintptr_t>(item.id)), instance, nullptr);
    if (child == nullptr) {
      const DWORD error = GetLastError();
      // DestroyWindow's WM_DESTROY removes the entry and frees an own font. The child's error is
      // saved first because this call may overwrite it.
      DestroyWindow(hwnd);
      SetLastError(error);
      return nullptr;
    }
    SendMessageW(child, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    if (firstStop == nullptr && takesFocus(child)) firstStop = child;
  }
  const LRESULT focus = SendMessageW(hwnd, WM_INITDIALOG, reinterpret_cast<WPARAM>(firstStop), initParam);
  // The procedure may destroy the dialog during WM_INITDIALOG.
  if (!IsWindow(hwnd)) return nullptr;
  if (focus != 0 && firstStop != nullptr) focusControl(hwnd, firstStop);
  // A modal dialog is always shown; a modeless one only if its template asked for WS_VISIBLE.
  if ((t.style & WS_VISIBLE) != 0 || modal) ShowWindow(hwnd, SW_SHOW);
  return hwnd;
}

}  // namespace

void vsCeDialog_registerClass() {
  static std::once_flag once;
  // The control classes are registered before "Dialog", so templates can name them. DLGWINDOWEXTRA
  // reserves the DWL_* fields.
  std::call_once(once, [] {
    vsCeStatic_register();
    vsCeListBox_register();
    vsCeUpDown_register();
    vsCeListView_register();
    WNDCLASSW wc{};
    wc.lpfnWndProc = dialogWindowProc;
    wc.cbWndExtra = DLGWINDOWEXTRA;
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH));
    wc.lpszClassName = kDialogClass;
    RegisterClassW(&wc);
  });
}

bool vsCeDialog_runModal(const std::function<bool()>& done) {
  MSG m;
  // done() is checked before each blocking GetMessageW, so it is seen right after the dispatch
  // that made it true. EndDialog's WM_NULL exists to trigger that check.
  while (!done()) {
    const BOOL got = GetMessageW(&m, nullptr, 0, 0);
    if (got == 0) {
      // WM_QUIT is posted again with its exit code, so an outer loop also ends.
      PostQuitMessage(static_cast<int>(m.wParam));
      return false;
    }
    if (got < 0) return false;
    DispatchMessageW(&m);
  }
  return true;
}

HWND CreateDialogIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                LPARAM initParam) {
  return createDialog(instance, dialogTemplate, owner, proc, initParam, false);
}

intptr_t DialogBoxIndirectParamW(HINSTANCE instance, LPCDLGTEMPLATEW dialogTemplate, HWND owner, DLGPROC proc,
                                 LPARAM initParam) {
  // EnableWindow returns FALSE when the owner was enabled before, so only an owner this call
  // disabled is enabled again.
  const bool disabled = owner != nullptr && EnableWindow(owner, FALSE) == FALSE;
  HWND hwnd = createDialog(instance, dialogTemplate, owner, proc, initParam, true);
  if (hwnd == nullptr) {
    if (disabled) EnableWindow(owner, TRUE);
    return -1;
  }
  bool ended = false;
  intptr_t result = 0;
  vsCeDialog_runModal([&] {
    DialogState s;
    if (stateOf(hwnd, &s) && s.ended) {
      ended = true;
      result = s.result;
    }
    // The loop also ends if the dialog was destroyed some other way; the result is then 0.
    return ended || !IsWindow(hwnd);
  });
  if (disabled) EnableWindow(owner, TRUE);
  // EndDialog only marks a modal dialog, so it is destroyed here, after its loop.
  if (IsWindow(hwnd)) DestroyWindow(hwnd);
  if (owner != nullptr) SetForegroundWindow(owner);
  return ended ? result : 0;
}

BOOL EndDialog(HWND dialog, intptr_t result) {
  bool modal = false;
  if (!update(dialog, [&](DialogState& s) {
        s.ended = true;
        s.result = result;
        modal = s.modal;
      })) {
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  if (modal)
    PostMessageW(dialog, WM_NULL, 0, 0);  // wakes the dialog's loop
  else
    ShowWindow(dialog, SW_HIDE);
  return TRUE;
}

HWND GetDlgItem(HWND dialog, int id) {
  std::vector<HWND> children;
  vsCeWindow_children(dialog, &children);
  // Only direct children are searched, in order, so with duplicate ids the first one wins.
  for (HWND child : children)
    if (GetDlgCtrlID(child) == id) return child;
  SetLastError(ERROR_CONTROL_ID_NOT_FOUND);
  return nullptr;
}

BOOL SetDlgItemTextW(HWND dialog, int id, LPCWSTR text) {
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? SetWindowTextW(item, text) : FALSE;
}

UINT GetDlgItemTextW(HWND dialog, int id, LPWSTR text, int maxCount) {
  // The buffer is emptied first, so it is empty when the item does not exist.
  if (text != nullptr && maxCount > 0) text[0] = 0;
  HWND item = GetDlgItem(dialog, id);
  return item != nullptr ? static_cast<UINT>(GetWindowTextW(item, text, maxCount)) : 0;
}

BOOL SHInitDialog(SHINITDLGINFO* info) {
  DialogState s;
  if (info == nullptr || !stateOf(info->hDlg, &s)) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  if ((info->dwMask & SHIDIM_FLAGS) != 0 && (info->dwFlags & SHIDIF_SIZEDLGFULLSCREEN) != 0)
    return MoveWindow(info->hDlg, kDefaultWindowX, kDefaultWindowY, kDefaultWindowWidth, kDefaultWindowHeight,
                      TRUE);
  return TRUE;
}

bool vsCeDialog_controlKey(HWND control, UINT message, WPARAM key, LPARAM lParam) {
  HWND dialog = GetParent(control);
  DialogState s;
  if (dialog == nullptr || !stateOf(dialog, &s)) return false;
  // Sent, not posted, so the dialog's procedure and default handling run before the control's own
  // handler returns.
  SendMessageW(dialog, message, key, lParam);
  return true;
}

RECT vsCeDialog_unitsToPixels(HWND dialog, RECT units) {
  DialogState s{};
  // When the window is not a dialog, `s` stays zeroed and every field of the result is 0. Example:
  // baseX 6 maps left 10 to (60 + 2) / 4 = 15.
  stateOf(dialog, &s);
  return RECT{scale(units.left, s.baseX, 4), scale(units.top, s.baseY, 8), scale(units.right, s.baseX, 4),
              scale(units.bottom, s.baseY, 8)};
}
