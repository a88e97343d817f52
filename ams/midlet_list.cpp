// The list window of Vostel_AMS (see midlet_list.h).
#include "ams/midlet_list.h"

#include <cstring>
#include <string>

#include "ams/about_dialog.h"
#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "ams/ams_wnd.h"
#include "ams/rules_dialog.h"
#include "ams/settings_dialog.h"
#include "ams/suite_info_dialog.h"
#include "ce/base/codepage.h"
#include "ce/gdi/dc.h"
#include "ce/gdi/objects.h"
#include "ce/proc/process.h"
#include "ce/ui/images.h"
#include "ce/ui/listview.h"
#include "ce/ui/menubar.h"
#include "ce/ui/msgbox.h"
#include "ce/ui/resource_defs.h"
#include "port/host/app_object.h"
#include "port/host/ojms_list.h"
#include "port/host/vm_messages.h"
#include "port/host/window_framework.h"
#include "port/support/regread.h"
#include "port/support/tracefile.h"
#include "storage/installer.h"
#include "storage/sdindex.h"
#include "storage/suitestore.h"

namespace {

// Each icon in the image list is 16 by 16 pixels.
constexpr int kIconSide = 16;
// The starting width only; the column is auto-sized to its text after each fill.
constexpr int kColumnWidth = 150;
// The defaults' places in the image list; the rows' own icons follow.
constexpr int kDefaultImages = 2;

// A storage text (UTF-8, NUL-padded in its field) as UTF-16.
template <size_t N>
std::u16string lWide(const char (&text)[N]) {
  // strnlen stops at the field's size, so a field filled to the end without a NUL is still read
  // correctly. For example, a char[32] holding "Game" and padding gives "Game".
  return vsCeCodepage_utf16(std::string(text, strnlen(text, N)));
}

std::u16string lDownloadUrl() {
  // Read again on every call. An empty value hides the Download key and makes Download do nothing.
  return RegReadString(HKEY_CURRENT_USER, u"Software\\Vostel", u"DEFAULT_DOWNLOAD_URL");
}

void lSetState(HWND view, int row, UINT state, UINT mask) {
  LVITEMW item{};
  item.state = state;
  item.stateMask = mask;
  // LVM_SETITEMSTATE changes only the state bits named in the mask.
  SendMessageW(view, LVM_SETITEMSTATE, static_cast<WPARAM>(row), reinterpret_cast<LPARAM>(&item));
}

}  // namespace

void AmsUpdateSuiteMenu(HMENU popup, const OjmsSuiteInfo& suite) {
  // ROM suites (romSuite 1) and suites on the SD card cannot be deleted. Update is always grayed.
  if (suite.romSuite == 1) {
    EnableMenuItem(popup, IDC_AMS_DELETE, MF_BYCOMMAND | MF_GRAYED);
  } else {
    EnableMenuItem(popup, IDC_AMS_DELETE,
                   MF_BYCOMMAND | (ojms_isSdCardSuite(suite.id) ? MF_GRAYED : MF_ENABLED));
  }
  EnableMenuItem(popup, IDC_AMS_UPDATE, MF_BYCOMMAND | MF_GRAYED);
  // A list that showed no suite had these grayed.
  EnableMenuItem(popup, IDC_AMS_RIGHTS, MF_BYCOMMAND | MF_ENABLED);
  EnableMenuItem(popup, IDC_AMS_SUITE_INFO, MF_BYCOMMAND | MF_ENABLED);
}

// Used when the list shows no suite, so that no suite command can be chosen.
void AmsGraySuiteMenu(HMENU popup) {
  // 104 is no item of the menu: its call answers -1 and changes nothing.
  for (const UINT command :
       {IDC_AMS_DELETE, IDC_AMS_DELETE + 1, IDC_AMS_UPDATE, IDC_AMS_RIGHTS, IDC_AMS_SUITE_INFO})
    EnableMenuItem(popup, command, MF_BYCOMMAND | MF_GRAYED);
}

CMainMidletList::~CMainMidletList() {
  // Destroying the window brings WM_DESTROY, which frees the image list and closes storage.
  if (window() != nullptr) DestroyWindow(window());
}

bool CMainMidletList::ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) {
  // handled_ starts at 1 and is cleared by the cases, and by OnCommand for unknown commands. The
  // return value therefore tells the base dialog whether to do its own handling.
  handled_ = 1;
  switch (message) {
    case WM_INITDIALOG:
      *result = OnInitDialog();
      break;
    case WM_NOTIFY: {
      const auto* header = reinterpret_cast<const NMHDR*>(lParam);
      // Only notifications from this dialog's list view are taken.
      if (header == nullptr || header->hwndFrom != listView_) {
        handled_ = 0;
        break;
      }
      OnNotify(header);
      *result = 0;
      break;
    }
    case WM_DESTROY:
      if (imageList_ != nullptr && !ImageList_Destroy(imageList_))
        TracePrintfW(u"mImageList.Destroy() failed, Error=%d\n", static_cast<int>(GetLastError()));
      imageList_ = nullptr;
      suiteIcon_ = -1;
      midletIcon_ = -1;
      // Storage is closed only when Init succeeded, so Init and Uninit stay paired.
      if (storageStarted_) cOjmsList::Uninit();
      storageStarted_ = false;
      *result = 0;
      break;
    case WM_COMMAND:
      OnCommand(static_cast<UINT>(wParam & 0xFFFF));
      *result = 0;
      break;
    default:
      handled_ = 0;
  }
  return handled_ != 0;
}

LRESULT CMainMidletList::OnInitDialog() {
  const HWND dialog = window();
  SetWindowTextW(dialog, AmsLoadString(IDS_AMS_LIST_CAPTION).c_str());
  const HINSTANCE resources = gAppObject.resourceInstance();
  CreateMenuBar(&suiteBar_, IDR_AMS_LIST_MENUBAR, resources, dialog);
  CreateMenuBar(&midletBar_, IDR_AMS_MIDLET_MENUBAR, resources, dialog);
  // Without a download URL, the suite bar's Download key is hidden.
  if (lDownloadUrl().empty() && suiteBar_ != nullptr) {
    TBBUTTONINFOW info{};
    info.cbSize = sizeof info;
    info.dwMask = TBIF_COMMAND | TBIF_STATE;
    info.idCommand = IDC_AMS_DOWNLOAD;
    info.fsState = TBSTATE_HIDDEN;
    SendMessageW(suiteBar_, TB_SETBUTTONINFOW, IDC_AMS_DOWNLOAD, reinterpret_cast<LPARAM>(&info));
  }
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&init);
  ShowWindow(dialog, SW_SHOW);

  RECT client{};
  GetClientRect(dialog, &client);
  listView_ = CreateWindowExW(0, u"SysListView32", nullptr,
                              WS_CHILD | WS_VISIBLE | WS_TABSTOP | LVS_NOCOLUMNHEADER | LVS_REPORT |
                                  LVS_SINGLESEL | LVS_SHOWSELALWAYS,
                              client.left, client.top, client.right - client.left, client.bottom - client.top,
                              dialog, nullptr, kProgramInstance, nullptr);
  // The image list starts empty and grows by 16 images at a time. The two defaults added next take
  // indexes 0 and 1, which Refill keeps.
  imageList_ = ImageList_Create(kIconSide, kIconSide, 0, 0, 16);
  for (const auto& [id, index] :
       {std::pair{IDI_AMS_SUITE, &suiteIcon_}, std::pair{IDI_AMS_MIDLET, &midletIcon_}}) {
    const HICON icon = LoadIconW(resources, MAKEINTRESOURCEW(id));
    *index = icon != nullptr ? ImageList_AddIcon(imageList_, icon) : -1;
    if (icon != nullptr) DestroyIcon(icon);
  }
  SendMessageW(listView_, LVM_SETIMAGELIST, LVSIL_SMALL, reinterpret_cast<LPARAM>(imageList_));
  LVCOLUMNW column{};
  column.cx = kColumnWidth;
  // A single column whose header is hidden by LVS_NOCOLUMNHEADER.
  column.pszText = const_cast<char16_t*>(u"");
  column.iSubItem = 0;
  SendMessageW(listView_, LVM_INSERTCOLUMNW, 0, reinterpret_cast<LPARAM>(&column));
  SendMessageW(listView_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  SetFocus(listView_);

  mode_ = kSuites;
  // The list is built and shown even when storage did not start.
  storageStarted_ = cOjmsList::Init() == 1;
  cOjmsList::BuildMidletList();
  Refill();
  SetFocus(listView_);
  return 0;
}

void CMainMidletList::Reload() {
  // Rereads storage, then returns to the suite view with no suite selected.
  cOjmsList::BuildMidletList();
  mode_ = kSuites;
  selectedSuite_ = -1;
  secondSelection_ = -1;
  Refill();
}

void CMainMidletList::Refill() {
  if (listView_ == nullptr) return;
  SendMessageW(listView_, LVM_DELETEALLITEMS, 0, 0);
  // The rows' icons go with their rows: the list keeps only the defaults.
  while (ImageList_GetImageCount(imageList_) > kDefaultImages) ImageList_Remove(imageList_, kDefaultImages);
  // Both bars are hidden; the fill for the current mode shows its own.
  ShowWindow(suiteBar_, SW_HIDE);
  ShowWindow(midletBar_, SW_HIDE);
  if (mode_ == kSuites)
    FillSuites();
  else
    FillMidlets();
  SendMessageW(listView_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
  // Row 0 is selected and focused after every fill, whichever view is shown.
  lSetState(listView_, 0, LVIS_FOCUSED | LVIS_SELECTED, LVIS_FOCUSED | LVIS_SELECTED);
  SetFocus(listView_);
}

HMENU CMainMidletList::Popup() const {
  // Both views share the popup of the suite bar's menu key.
  return reinterpret_cast<HMENU>(SendMessageW(suiteBar_, SHCMBM_GETSUBMENU, 0, IDC_AMS_MENU));
}

void CMainMidletList::AddRow(int row, const char16_t* text, int32_t suite, int32_t midlet, int fallback,
                             HDC dc) {
  int image = fallback;
  if (const HBITMAP icon = cOjmsList::LoadMidletIcon(suite, midlet, dc)) {
    const int added = ImageList_Add(imageList_, icon, nullptr);
    if (added >= 0) image = added;
    DeleteObject(icon);
  }
  LVITEMW item{};
  item.mask = LVIF_TEXT | LVIF_IMAGE;
  item.iItem = row;
  item.pszText = const_cast<char16_t*>(text);
  item.iImage = image;
  SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
}

void CMainMidletList::FillSuites() {
  ShowWindow(suiteBar_, SW_SHOW);
  const HMENU popup = Popup();
  // Enabled here and grayed in the MIDlet view.
  EnableMenuItem(popup, 0, MF_BYPOSITION | MF_ENABLED);
  const int32_t count = cOjmsList::count();
  // With no suites, one placeholder row is shown and every suite command is grayed.
  if (count == 0) {
    const std::u16string none = AmsLoadString(IDS_AMS_NO_APPLICATIONS);
    LVITEMW item{};
    item.mask = LVIF_TEXT | LVIF_IMAGE;
    item.pszText = const_cast<char16_t*>(none.c_str());
    item.iImage = suiteIcon_;
    SendMessageW(listView_, LVM_INSERTITEMW, 0, reinterpret_cast<LPARAM>(&item));
    AmsGraySuiteMenu(popup);
    return;
  }
  const HDC dc = GetDC(window());
  for (int32_t i = 0; i < count; ++i) {
    OjmsSuiteInfo suite{};
    // A suite whose record cannot be read gets no row.
    if (!cOjmsList::GetMidletByIndex(i, &suite)) continue;
    AddRow(i, lWide(suite.name).c_str(), suite.id, 0, suiteIcon_, dc);
  }
  ReleaseDC(window(), dc);
  // Row 0 is selected once filled.
  UpdateMenu(0);
}

void CMainMidletList::FillMidlets() {
  ShowWindow(midletBar_, SW_SHOW);
  EnableMenuItem(Popup(), 0, MF_BYPOSITION | MF_GRAYED);
  OjmsSuiteInfo suite{};
  // An unreadable selected suite leaves the MIDlet view empty.
  if (!cOjmsList::GetMidletByIndex(selectedSuite_, &suite)) return;
  const HDC dc = GetDC(window());
  for (uint32_t j = 0; j < suite.midletCount; ++j) {
    OjmsMidletInfo midlet{};
    // A MIDlet whose record cannot be read gets a row with an empty name. Its index j still picks
    // its icon.
    const std::u16string name = ojms_getMidletInfo(suite.id, static_cast<int32_t>(j), &midlet) == 0
                                    ? lWide(midlet.name)
                                    : std::u16string();
    AddRow(static_cast<int>(j), name.c_str(), suite.id, static_cast<int32_t>(j), midletIcon_, dc);
  }
  ReleaseDC(window(), dc);
}

// Returns the first selected row, or 0 when none is selected.
int CMainMidletList::SelectedRow() const {
  const auto rows = static_cast<int>(SendMessageW(listView_, LVM_GETITEMCOUNT, 0, 0));
  for (int i = 0; i < rows; ++i) {
    if ((SendMessageW(listView_, LVM_GETITEMSTATE, static_cast<WPARAM>(i), LVIS_SELECTED) & LVIS_SELECTED) !=
        0)
      return i;
  }
  return 0;
}

void CMainMidletList::UpdateMenu(int row) {
  OjmsSuiteInfo suite{};
  // The row number is used as the suite's index in storage.
  if (cOjmsList::GetMidletByIndex(row, &suite)) AmsUpdateSuiteMenu(Popup(), suite);
}

void CMainMidletList::OnNotify(const NMHDR* header) {
  if (header->code == LVN_ITEMACTIVATE) {
    Run();
    return;
  }
  if (header->code != LVN_KEYDOWN) return;
  const WORD key = reinterpret_cast<const NMLVKEYDOWN*>(header)->wVKey;
  int32_t rows = 0;
  if (mode_ == kSuites) {
    rows = cOjmsList::count();
  } else {
    OjmsSuiteInfo suite{};
    if (cOjmsList::GetMidletByIndex(selectedSuite_, &suite)) rows = static_cast<int32_t>(suite.midletCount);
  }
  // Only the suite view keeps the menu in step with the keys.
  if (rows == 0 || mode_ != kSuites) return;
  const int row = SelectedRow();
  // The key notification arrives before the selection moves, so the menu is set for the row about
  // to be selected. For example, VK_DOWN on row 2 of 5 sets it for suite 3, and on the last row
  // nothing changes.
  if (key == VK_DOWN && row < rows - 1) UpdateMenu(row + 1);
  if (key == VK_UP && row > 0) UpdateMenu(row - 1);
}

void CMainMidletList::OnCommand(UINT command) {
  switch (command) {
    case IDC_AMS_DELETE:
      Delete();
      break;
    // Accepted but does nothing; the menu keeps it grayed.
    case IDC_AMS_UPDATE:
      break;
    case IDC_AMS_RIGHTS:
      Rules();
      break;
    case IDC_AMS_SUITE_INFO:
      Information();
      break;
    case IDC_AMS_ABOUT: {
      TracePrintfW(u"CMainMidletList::OnJavaInfo()\n");
      CAboutDialog about;
      about.DoModal(kAmsDialogAbout, AmsMainWindow());
      break;
    }
    case IDC_AMS_SETTINGS: {
      TracePrintfW(u"CMainMidletList::OnJavaInfo()\n");
      CSettingsDialog settings;
      settings.DoModal(kAmsDialogSettings, AmsMainWindow());
      break;
    }
    case IDC_AMS_EXIT:
    // Cancel acts like Exit: it goes back from the MIDlet view, or ends the list.
    case IDCANCEL:
      ExitOrBack();
      break;
    case IDOK:
      Run();
      break;
    case IDC_AMS_DOWNLOAD:
      Download();
      break;
    default:
      handled_ = 0;
  }
}

void CMainMidletList::Run() {
  // A suite with more than one MIDlet opens its MIDlet view. Otherwise its single MIDlet is run
  // with index 0 in the high word.
  if (mode_ == kSuites) {
    OjmsSuiteInfo suite{};
    if (cOjmsList::count() == 0) return;
    const int row = SelectedRow();
    if (!cOjmsList::GetMidletByIndex(row, &suite)) return;
    if (suite.midletCount > 1) {
      selectedSuite_ = row;
      mode_ = kMidlets;
      Refill();
    } else {
      AmsPostMessage(AMS_LIST_RUN_MIDLET, static_cast<WPARAM>(suite.id & 0xFFFF), 0);
    }
    return;
  }
  OjmsSuiteInfo suite{};
  if (!cOjmsList::GetMidletByIndex(selectedSuite_, &suite)) return;
  // Packs the MIDlet's row into the high 16 bits and the suite id into the low 16 bits. For
  // example, suite 7 with row 2 gives 0x00020007.
  const auto midlet = static_cast<uint32_t>(SelectedRow()) << 16 | (static_cast<uint32_t>(suite.id) & 0xFFFF);
  AmsPostMessage(AMS_LIST_RUN_MIDLET, midlet, 0);
}

void CMainMidletList::ExitOrBack() {
  if (mode_ == kSuites) {
    // The main window ends the list and the program.
    AmsPostMessage(AMS_LIST_EXIT, 0, 0);
    return;
  }
  mode_ = kSuites;
  Refill();
}

void CMainMidletList::Delete() {
  if (mode_ != kSuites || cOjmsList::count() == 0) return;
  const int row = SelectedRow();
  OjmsSuiteInfo suite{};
  if (!cOjmsList::GetMidletByIndex(row, &suite)) return;
  // The selection is recorded before the ROM check. ROM suites are refused without a message.
  selectedSuite_ = row;
  if (suite.romSuite == 1) return;
  const std::u16string text = AmsFormatString(IDS_AMS_DELETE_QUESTION, {lWide(suite.name)});
  const std::u16string caption = AmsLoadString(IDS_AMS_DELETE_CAPTION);
  if (MessageBoxW(AmsMainWindow(), text.c_str(), caption.c_str(), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
    return;
  // After deleting, storage is reread and the view starts again from row 0.
  ojms_deleteSuiteFiles(suite.id);
  cOjmsList::BuildMidletList();
  selectedSuite_ = -1;
  secondSelection_ = -1;
  Refill();
  SendMessageW(listView_, LVM_SETCOLUMNWIDTH, 0, LVSCW_AUTOSIZE);
}

// Shows the name, vendor and version of the suite on the selected row.
void CMainMidletList::Information() {
  // An empty list has no suite to show.
  if (mode_ != kSuites || cOjmsList::count() == 0) return;
  const int row = SelectedRow();
  OjmsSuiteInfo suite{};
  if (!cOjmsList::GetMidletByIndex(row, &suite)) return;
  selectedSuite_ = row;
  CSuiteInfoDialog info(lWide(suite.name), lWide(suite.vendor), lWide(suite.version));
  // The list is the active window while its menu is used.
  info.DoModal(kAmsDialogSuiteInfo, window());
}

void CMainMidletList::Rules() {
  // As for the information: an empty list has no record to hand over.
  if (mode_ != kSuites || cOjmsList::count() == 0) return;
  OjmsSuiteInfo suite{};
  if (!cOjmsList::GetMidletByIndex(SelectedRow(), &suite)) return;
  // The dialog receives the suite's whole record and is owned by the main window.
  CRulesDialog rules(suite);
  rules.DoModal(kAmsDialogRules, AmsMainWindow());
}

void CMainMidletList::Download() {
  std::u16string url = lDownloadUrl();
  if (url.empty()) return;
  // Opens the URL in the browser as a separate process, and the result is not checked. The command
  // line is passed as a writable buffer, as CreateProcessW requires.
  CreateProcessW(u"\\Windows\\iexplore.exe", url.data(), nullptr, nullptr, FALSE, CREATE_NEW_CONSOLE, nullptr,
                 nullptr, nullptr, nullptr);
}
