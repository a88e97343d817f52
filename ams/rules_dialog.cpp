// The permission rules dialog (see rules_dialog.h).
#include "ams/rules_dialog.h"

#include <string>

#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "ce/base/codepage.h"
#include "ce/ui/listbox.h"
#include "ce/ui/menubar.h"
#include "ce/ui/msgbox.h"
#include "ce/ui/updown.h"
#include "port/host/app_object.h"
#include "port/host/window_framework.h"
#include "storage/policy.h"

namespace {

// The low four bits of a permission setting hold its grant mode, one bit per entry of kModes.
constexpr uint32_t kModeBits = 0xF;
// Each row takes two control ids: row k's list box is 5000 + 2k and its spin box 5001 + 2k.
constexpr int kFirstControl = 5000;
constexpr int kMargin = 5;
constexpr int kCaptionHeight = 16;
constexpr int kListTop = 22;
constexpr int kListBottom = 40;
// Each row is 46 pixels tall: the caption is 16 high at its top, and the list box spans 22 to 40
// below it.
constexpr int kRowStep = 46;

struct Mode {
  uint32_t bit;
  UINT text;
};
// This is the order of list box entries; a mode is listed only when the group's allowedModes has
// its bit.
constexpr Mode kModes[] = {
    {0x1, IDS_AMS_GRANT_BLANKET},
    {0x2, IDS_AMS_GRANT_SESSION},
    {0x4, IDS_AMS_GRANT_ONESHOT},
    {0x8, IDS_AMS_GRANT_NOT_ALLOWED},
};

// The captions are indexed by group number.
constexpr UINT kCaptions[] = {IDS_AMS_RULE_NETWORK,   IDS_AMS_RULE_AUTOCALL,  IDS_AMS_RULE_LOCAL_CONNECTION,
                              IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA,
                              IDS_AMS_RULE_READ_DATA, IDS_AMS_RULE_READ_DATA};

// A text of the loaded policy, or "".
std::u16string lPolicyText(uint32_t index) {
  const char* text = nullptr;
  int32_t length = 0;
  // A nonzero return, a null text or a length of 0 or less all give "".
  if (ojms_getPermissionText(static_cast<int32_t>(index), &text, &length) != 0 || text == nullptr ||
      length <= 0)
    return {};
  // The length counts the terminator.
  return vsCeCodepage_utf16(std::string(text, static_cast<size_t>(length) - 1));
}

}  // namespace

uint32_t AmsRuleCaption(uint32_t group) {
  constexpr uint32_t count = sizeof kCaptions / sizeof kCaptions[0];
  // Example: with eight entries, group 2 reads entry 2 and group 12 reads entry 7.
  return kCaptions[group < count ? group : count - 1];
}

bool CRulesDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  if (message == WM_INITDIALOG) {
    *result = OnInitDialog();
    return true;
  }
  if (message != WM_COMMAND) return false;
  switch (static_cast<UINT>(wParam & 0xFFFF)) {
    case IDOK:
      OnOk();
      break;
    case IDCANCEL:
      // Cancel unloads the domain without writing anything.
      ojms_unloadDomain();
      EndDialog(window(), IDCANCEL);
      break;
    default:
      return false;
  }
  *result = 0;
  return true;
}

LRESULT CRulesDialog::OnInitDialog() {
  const HWND dialog = window();
  if (CreateMenuBar(&bar_, IDR_AMS_OK_CANCEL_MENUBAR, gAppObject.resourceInstance(), dialog) == nullptr)
    return 0;
  SetWindowTextW(dialog, AmsLoadString(IDS_AMS_RULES_CAPTION).c_str());
  SHINITDLGINFO init{SHIDIM_FLAGS, dialog, SHIDIF_SIZEDLGFULLSCREEN};
  SHInitDialog(&init);

  // The domain is loaded before the count and group queries, which read it; it stays loaded until
  // OK or Cancel unloads it.
  ojms_loadDomain(suite_.id, 1);
  permissionCount_ = ojms_getDomainPermissionCount();
  // No domain, or one without permissions: nothing to show or to write.
  if (permissionCount_ <= 0) return 1;
  const int32_t groups = ojms_getGroupCount();
  std::vector<OjmsPolicyInfo> infos;
  for (int32_t g = 0; g < groups; ++g) {
    OjmsPolicyInfo info{};
    // A group whose info fails or that allows no mode gets no row, so row k need not be group k;
    // infos stays parallel to rows_.
    if (ojms_getGroupInfo(g, &info, -1) != 0 || info.allowedModes == 0) continue;
    RuleRow row;
    row.group = static_cast<uint32_t>(g);
    rows_.push_back(row);
    infos.push_back(info);
  }

  RECT client{};
  GetClientRect(dialog, &client);
  const int w = client.right - client.left - 2 * kMargin;
  int y = kMargin;
  for (size_t k = 0; k < rows_.size(); ++k, y += kRowStep) {
    RuleRow& row = rows_[k];
    const int id = kFirstControl + 2 * static_cast<int>(k);
    row.caption =
        AmsCreateControl(dialog, u"STATIC", u"Static", WS_VISIBLE, kMargin, y, w, kCaptionHeight, -1);
    row.list = AmsCreateControl(dialog, u"LISTBOX", nullptr, WS_VISIBLE | WS_TABSTOP | LBS_NOINTEGRALHEIGHT,
                                kMargin, y + kListTop, w, kListBottom - kListTop, id);
    row.upDown = AmsCreateControl(dialog, u"msctls_updown32", nullptr, WS_VISIBLE | kAmsSpinStyles, 0, 0, 0,
                                  0, id + 1);
    // The spin box is created at zero size and bound to its list box as buddy.
    SendMessageW(row.upDown, UDM_SETBUDDY, reinterpret_cast<WPARAM>(row.list), 0);
  }

  std::vector<uint32_t> settings(static_cast<size_t>(permissionCount_));
  // One setting per permission of the domain, indexed by permission number.
  ojms_getGroupSettings(settings.data());
  for (size_t k = 0; k < rows_.size(); ++k) {
    RuleRow& row = rows_[k];
    SetWindowTextW(row.caption, AmsLoadString(AmsRuleCaption(row.group)).c_str());
    std::vector<int32_t> permissions(infos[k].permissionCount);
    if (!permissions.empty() &&
        ojms_getGroupPermissions(static_cast<int32_t>(row.group), permissions.data()) == 0) {
      for (const int32_t p : permissions) {
        // Permission numbers outside 0..permissionCount_-1 are dropped so that settings is never
        // indexed past its end.
        if (p >= 0 && p < permissionCount_)
          row.pairs.push_back({settings[static_cast<size_t>(p)], static_cast<uint32_t>(p)});
      }
    }
    // The group's state is read from its first permission only. Each allowed mode whose bit is set
    // there is selected and recorded in openIndex, so with several bits the last in kModes order
    // wins; with none, nothing is selected.
    const uint32_t current = row.pairs.empty() ? 0 : row.pairs.front().setting;
    const uint32_t allowed = infos[k].allowedModes;
    SendMessageW(row.list, LB_RESETCONTENT, 0, 0);
    for (const Mode& mode : kModes) {
      if ((allowed & mode.bit) == 0) continue;
      const std::u16string name = AmsLoadString(mode.text);
      const LRESULT index = SendMessageW(row.list, LB_ADDSTRING, 0, reinterpret_cast<LPARAM>(name.c_str()));
      if ((current & mode.bit) != 0) {
        SendMessageW(row.list, LB_SETCURSEL, static_cast<WPARAM>(index), 0);
        row.openIndex = static_cast<int32_t>(index);
      }
    }
    const bool any = SendMessageW(row.list, LB_GETCOUNT, 0, 0) > 0;
    // A row with no entries is hidden with its spin box and caption, and shown stays 0, so OK
    // skips it.
    for (const HWND control : {row.upDown, row.list, row.caption})
      ShowWindow(control, any ? SW_SHOW : SW_HIDE);
    row.shown = any ? 1 : 0;
    if (any) SetFocus(row.list);
  }
  // The first row has the focus, as the keys expect.
  for (const RuleRow& row : rows_) {
    if (row.shown != 0) {
      SetFocus(row.list);
      break;
    }
  }
  return 1;
}

uint32_t CRulesDialog::ChosenMode(const RuleRow& row) const {
  const auto selected = static_cast<int32_t>(SendMessageW(row.list, LB_GETCURSEL, 0, 0));
  // An unchanged choice returns the stored mode bits instead of reading the entry's text back.
  if (selected == row.openIndex) return row.pairs.empty() ? 0 : row.pairs.front().setting & kModeBits;
  if (selected < 0) return 0;
  const auto length =
      static_cast<int32_t>(SendMessageW(row.list, LB_GETTEXTLEN, static_cast<WPARAM>(selected), 0));
  if (length < 0) return 0;
  std::u16string text(static_cast<size_t>(length) + 1, u'\0');
  SendMessageW(row.list, LB_GETTEXT, static_cast<WPARAM>(selected), reinterpret_cast<LPARAM>(text.data()));
  text.resize(static_cast<size_t>(length));
  // The entry is mapped back to its bit by comparing its text with each mode's string, since the
  // list box holds no item data.
  for (const Mode& mode : kModes) {
    if (AmsLoadString(mode.text) == text) return mode.bit;
  }
  return 0;
}

bool CRulesDialog::RefusedByRule() {
  // Every ordered pair of shown rows is tried, so both orders reach ojms_findExclusiveRule; a 0
  // return means a rule forbids the pair, and its title and message text indices are then read
  // from the rule.
  for (const RuleRow& first : rows_) {
    if (first.shown == 0) continue;
    for (const RuleRow& second : rows_) {
      if (second.shown == 0 || &first == &second) continue;
      OjmsExclusiveRule rule{};
      rule.group1 = first.group;
      rule.mode1 = ChosenMode(first);
      rule.group2 = second.group;
      rule.mode2 = ChosenMode(second);
      if (rule.mode1 == 0 || rule.mode2 == 0 || ojms_findExclusiveRule(&rule) != 0) continue;
      const std::u16string title = lPolicyText(rule.titleText);
      const std::u16string message = lPolicyText(rule.messageText);
      MessageBoxW(window(), message.c_str(), title.c_str(), MB_OK | MB_ICONEXCLAMATION);
      // The first forbidden pair ends the check; OnOk then returns without writing and the dialog
      // stays open.
      return true;
    }
  }
  return false;
}

void CRulesDialog::OnOk() {
  // With no permissions, OK only unloads and closes.
  if (permissionCount_ > 0) {
    if (RefusedByRule()) return;
    for (RuleRow& row : rows_) {
      if (row.shown == 0) continue;
      const auto selected = static_cast<int32_t>(SendMessageW(row.list, LB_GETCURSEL, 0, 0));
      // A row left at its opening choice keeps its stored settings untouched.
      if (selected == row.openIndex) continue;
      const uint32_t mode = ChosenMode(row);
      if (mode == 0) continue;
      // Only the low four bits change. Example: a setting of 0x31 with Session chosen becomes
      // 0x32.
      for (Pair& pair : row.pairs) pair.setting = (pair.setting & ~kModeBits) | mode;
    }
    std::vector<uint32_t> settings(static_cast<size_t>(permissionCount_));
    // The settings are read afresh and only the shown rows' permissions are overwritten, so other
    // permissions keep the domain's values. A failed read writes nothing, yet the dialog still
    // closes with IDOK.
    if (ojms_getGroupSettings(settings.data()) == 0) {
      for (const RuleRow& row : rows_) {
        if (row.shown == 0) continue;
        for (const Pair& pair : row.pairs) settings[pair.permission] = pair.setting;
      }
      ojms_setGroupSettings(settings.data());
    }
  }
  ojms_unloadDomain();
  EndDialog(window(), IDOK);
}
