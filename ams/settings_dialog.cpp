// The settings dialog and the volume's registry value (see
// settings_dialog.h). Registry failures are traced, never shown.
#include "ams/settings_dialog.h"

#include <string>

#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "ce/gdi/font.h"
#include "ce/reg/regapi.h"
#include "ce/ui/listbox.h"
#include "ce/ui/menubar.h"
#include "ce/ui/updown.h"
#include "port/host/app_object.h"
#include "port/host/window_framework.h"
#include "port/support/tracefile.h"

namespace {

// The level written and returned when the key or value is missing or malformed.
constexpr DWORD kDefaultVolume = 4;
// Levels 0 to 9, one list entry each, so an entry's index equals its level.
constexpr int kLevels = 10;
constexpr int kListId = 5000;
constexpr int kUpDownId = 5001;

const char16_t kVostelKey[] = u"Software\\Vostel";
const char16_t kVolume[] = u"Volume";

// The level is written as a 4-byte REG_DWORD.
LONG lWriteVolume(HKEY key, DWORD level) {
  return RegSetValueExW(key, kVolume, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&level), sizeof level);
}

}  // namespace

bool IsCurrentProfileSilent() {
  HKEY key = nullptr;
  // A key that cannot be opened counts as not silent.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, u"System\\State", 0, KEY_READ, &key) != ERROR_SUCCESS) {
    TracePrintfW(u"IsCurrentProfileSilent:cRegKey:Open Error: %08x\n", static_cast<unsigned>(GetLastError()));
    return false;
  }
  DWORD type = 0;
  DWORD size = 0;
  bool silent = false;
  // The first query asks only for the size, and only a REG_SZ value is read.
  if (RegQueryValueExW(key, u"Profile", nullptr, &type, nullptr, &size) == ERROR_SUCCESS && type == REG_SZ) {
    // Two spare units: a value without its terminator still ends.
    std::u16string text(size / sizeof(char16_t) + 2, u'\0');
    DWORD read = size;
    if (RegQueryValueExW(key, u"Profile", nullptr, &type, reinterpret_cast<BYTE*>(text.data()), &read) ==
        ERROR_SUCCESS) {
      // The text is cut at its first zero, then compared exactly and case-sensitively with
      // "Silent".
      text.resize(std::char_traits<char16_t>::length(text.c_str()));
      silent = text == u"Silent";
    }
  }
  RegCloseKey(key);
  return silent;
}

int32_t getCurrentVolume() {
  // A silent profile gives 0 without touching the Vostel key.
  if (IsCurrentProfileSilent()) return 0;
  HKEY key = nullptr;
  // A missing key is created and seeded with 4, which is returned; -1 comes back only when the
  // create or the write fails.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kVostelKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    DWORD disposition = 0;
    if (RegCreateKeyExW(HKEY_CURRENT_USER, kVostelKey, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                        &disposition) != ERROR_SUCCESS) {
      TracePrintfW(u"getCurrentVolume:cRegKey:create Error: %08x\n", static_cast<unsigned>(GetLastError()));
      return -1;
    }
    const LONG written = lWriteVolume(key, kDefaultVolume);
    RegCloseKey(key);
    if (written != ERROR_SUCCESS) {
      TracePrintfW(u"getCurrentVolume:cRegKey:setValue Error: %08x\n", static_cast<unsigned>(GetLastError()));
      return -1;
    }
    return kDefaultVolume;
  }
  DWORD type = 0;
  DWORD level = 0;
  DWORD size = sizeof level;
  int32_t volume = 0;
  // A value of another type or size is replaced by the default, and the result of that write is
  // not checked. Example: a REG_SZ "7" gives 4.
  if (RegQueryValueExW(key, kVolume, nullptr, &type, reinterpret_cast<BYTE*>(&level), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD || size != sizeof level) {
    lWriteVolume(key, kDefaultVolume);
    volume = kDefaultVolume;
  } else {
    // A stored DWORD is returned as it is, even outside 0..9.
    volume = static_cast<int32_t>(level);
  }
  RegCloseKey(key);
  return volume;
}

void setCurrentVolume(int32_t level) {
  HKEY key = nullptr;
  // The key is not created here, so a missing key leaves the volume unwritten.
  if (RegOpenKeyExW(HKEY_CURRENT_USER, kVostelKey, 0, KEY_ALL_ACCESS, &key) != ERROR_SUCCESS) {
    TracePrintfW(u"setCurrentVolume:cRegKey:Open Error: %08x\n", static_cast<unsigned>(GetLastError()));
    return;
  }
  if (lWriteVolume(key, static_cast<DWORD>(level)) != ERROR_SUCCESS)
    TracePrintfW(u"setCurrentVolume:cRegKey:setValue Error: %08x\n", static_cast<unsigned>(GetLastError()));
  RegCloseKey(key);
}

CSettingsDialog::~CSettingsDialog() {
  // The bold caption font belongs to the dialog and is freed only here.
  if (bold_ != nullptr) DeleteObject(bold_);
}

bool CSettingsDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return true;
  }
  if (message != WM_COMMAND) return false;
  switch (static_cast<UINT>(wParam & 0xFFFF)) {
    case IDC_AMS_DONE:
      // The choice is written only while the controls are enabled, that is, outside the silent
      // profile.
      if (enabled_ != 0) {
        // No selection (a stored level out of range, never changed) keeps
        // what is stored.
        const auto chosen = static_cast<int32_t>(SendMessageW(list_, LB_GETCURSEL, 0, 0));
        if (chosen >= 0) {
          volume_ = chosen;
          setCurrentVolume(volume_);
        }
      }
      // Done ends the dialog with 1, Cancel with 2, and Cancel writes nothing.
      EndDialog(window(), 1);
      break;
    case IDCANCEL:
      EndDialog(window(), 2);
      break;
    default:
      return false;
  }
  *result = 0;
  return true;
}

LRESULT CSettingsDialog::OnInitDialog() {
  const HWND dialog = window();
  SetWindowTextW(dialog, AmsLoadString(IDS_AMS_SETTINGS_CAPTION).c_str());
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&init);
  // A missing menu bar returns 0 before any control is created.
  if (CreateMenuBar(&bar_, IDR_AMS_DONE_MENUBAR, gAppObject.resourceInstance(), dialog) == nullptr) return 0;
  ShowWindow(bar_, SW_SHOW);
  ShowWindow(dialog, SW_SHOW);

  volume_ = getCurrentVolume();
  // The profile is checked again so that the silent case also disables the controls; a -1 from a
  // registry failure stays and selects nothing.
  if (IsCurrentProfileSilent()) {
    volume_ = 0;
    enabled_ = 0;
  }
  RECT client{};
  GetClientRect(dialog, &client);
  const int w = client.right - client.left;
  caption_ = AmsCreateControl(dialog, u"STATIC", u"Static", WS_VISIBLE, 5, 5, w - 10, 16, -1);
  list_ = AmsCreateControl(dialog, u"LISTBOX", nullptr, WS_VISIBLE | WS_TABSTOP | LBS_NOINTEGRALHEIGHT, 5, 27,
                           w - 10, 16, kListId);
  upDown_ = AmsCreateControl(dialog, u"msctls_updown32", nullptr, WS_VISIBLE | kAmsSpinStyles, 0, 0, 0, 0,
                             kUpDownId);
  SendMessageW(upDown_, UDM_SETBUDDY, reinterpret_cast<WPARAM>(list_), 0);

  SetWindowTextW(caption_, AmsLoadString(IDS_AMS_SETTINGS_SIZE).c_str());
  LOGFONTW font{};
  // The bold font copies the system font's metrics; if that fails the caption keeps its default
  // font.
  if (GetObjectW(GetStockObject(SYSTEM_FONT), sizeof font, &font) != 0) {
    font.lfWeight = FW_BOLD;
    bold_ = CreateFontIndirectW(&font);
    if (bold_ != nullptr) SendMessageW(caption_, WM_SETFONT, reinterpret_cast<WPARAM>(bold_), TRUE);
  }
  for (int level = 0; level < kLevels; ++level) {
    // Each item is a one-digit string, "0" to "9".
    const char16_t item[2] = {static_cast<char16_t>(u'0' + level), 0};
    SendMessageW(list_, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(item));
  }
  ShowWindow(upDown_, SW_SHOW);
  ShowWindow(list_, SW_SHOW);
  ShowWindow(caption_, SW_SHOW);
  SetFocus(list_);
  // A stored level outside 0..9 selects nothing.
  SendMessageW(list_, LB_SETCURSEL,
               volume_ >= 0 && volume_ < kLevels ? static_cast<WPARAM>(volume_) : static_cast<WPARAM>(-1), 0);
  // In the silent profile both controls are disabled on level 0.
  EnableWindow(upDown_, enabled_ != 0);
  EnableWindow(list_, enabled_ != 0);
  return 1;
}
