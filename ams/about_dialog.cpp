// The About dialog (see about_dialog.h).
#include "ams/about_dialog.h"

#include <cstdio>

#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "ce/base/codepage.h"
#include "ce/sysinfo/sysinfo.h"
#include "ce/ui/menubar.h"
#include "port/host/app_object.h"
#include "port/host/window_framework.h"

namespace {

// 0x100000 is 1024 × 1024 and 0x40000000 is 1024 × 1024 × 1024. Each is the threshold below which
// AmsSizeText stays in the smaller unit and the divisor for its own unit.
constexpr uint32_t kKilo = 1024;
constexpr uint32_t kMega = 0x100000;
constexpr uint32_t kGiga = 0x40000000;

}  // namespace

// The unit is picked by comparing against each threshold in turn. For example, 1536 is not below
// kKilo but is below kMega, so it prints 1536 / 1024 as "1.500 KBytes". The narrow text is handed
// to vsCeCodepage_utf16 for the returned string.
std::u16string AmsSizeText(uint32_t bytes) {
  char text[64];
  // Below 2 covers both 0 and 1, so zero reads "0 byte".
  if (bytes < 2)
    std::snprintf(text, sizeof text, "%u byte", bytes);
  else if (bytes < kKilo)
    std::snprintf(text, sizeof text, "%u bytes", bytes);
  else if (bytes < kMega)
    std::snprintf(text, sizeof text, "%.3f KBytes", bytes / static_cast<double>(kKilo));
  else if (bytes < kGiga)
    std::snprintf(text, sizeof text, "%.3f MBytes", bytes / static_cast<double>(kMega));
  else
    std::snprintf(text, sizeof text, "%.3f GBytes", bytes / static_cast<double>(kGiga));
  return vsCeCodepage_utf16(text);
}

std::u16string AmsFillAboutText(std::u16string text, const std::u16string& used, const std::u16string& free,
                                const std::u16string& build) {
  const std::u16string* values[] = {&used, &free, &build};
  std::u16string out;
  for (size_t i = 0; i < text.size(); ++i) {
    // Only a '%' directly followed by '1', '2' or '3' is a placeholder. "%4", "%x" or a '%' at the
    // very end is copied unit by unit. Subtracting u'1' maps the digits 1..3 to the indexes 0..2
    // of values.
    if (text[i] == u'%' && i + 1 < text.size() && text[i + 1] >= u'1' && text[i + 1] <= u'3') {
      out += *values[text[i + 1] - u'1'];
      // Skips the digit, so "%2" with free "1.500 KBytes" puts exactly that text in place of both
      // units.
      ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

bool CAboutDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  const HWND dialog = window();
  if (message == WM_INITDIALOG) {
    SetWindowTextW(dialog, AmsLoadString(IDS_AMS_ABOUT_CAPTION).c_str());
    SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
    SHInitDialog(&init);
    // Without the bar the message is still answered as handled with 0. The text then keeps the
    // template's placeholders unfilled and the windows are not shown here.
    if (CreateMenuBar(&bar_, IDR_AMS_INSTALLER_MENUBAR, gAppObject.resourceInstance(), dialog) == nullptr) {
      *result = 0;
      return true;
    }
    ShowWindow(bar_, SW_SHOW);
    ShowWindow(dialog, SW_SHOW);
    MEMORYSTATUS memory{};
    GlobalMemoryStatus(&memory);
    const HWND text = GetDlgItem(dialog, IDC_AMS_ABOUT_TEXT);
    RECT client{};
    GetClientRect(dialog, &client);
    // The text static is stretched over the whole client area of the full-screen dialog.
    SetWindowPos(text, nullptr, 0, 0, client.right - client.left, client.bottom - client.top, SWP_NOZORDER);
    // Figures that do not hold (more free than there is) show nothing used.
    const DWORD used = memory.dwTotalPhys > memory.dwAvailPhys ? memory.dwTotalPhys - memory.dwAvailPhys : 0;
    // The template's own text of the static is the format. GetWindowTextW with a limit of 1024
    // cuts anything longer at 1023 units plus the terminator.
    char16_t own[1024] = {};
    GetWindowTextW(text, own, 1024);
    const std::u16string filled =
        AmsFillAboutText(own, AmsSizeText(used), AmsSizeText(memory.dwAvailPhys), kAmsBuild);
    SetWindowTextW(text, filled.c_str());
    *result = 1;
    return true;
  }
  // Every other message is handled only when it is OK or Cancel, which ends the dialog.
  return EndOnOkOrCancel(message, wParam, result);
}
