// The suite information dialog (see suite_info_dialog.h).
#include "ams/suite_info_dialog.h"

#include "ams/ams_resource_ids.h"
#include "ams/ams_strings.h"
#include "port/host/app_object.h"
#include "port/host/window_framework.h"

namespace {

// The dialog's fixed outer size in pixels, applied at WM_INITDIALOG.
constexpr int kWidth = 176;
constexpr int kHeight = 180;

}  // namespace

bool CSuiteInfoDialog::ProcessMessage(UINT message, WPARAM wParam, LPARAM, LRESULT* result) {
  const HWND dialog = window();
  if (message == WM_INITDIALOG) {
    SetWindowTextW(dialog, AmsLoadString(IDS_AMS_SUITE_INFO_CAPTION).c_str());
    // SWP_NOMOVE makes the zero x and y ignored, so only the size changes.
    SetWindowPos(dialog, nullptr, 0, 0, kWidth, kHeight, SWP_NOMOVE);
    CreateMenuBar(&bar_, IDR_AMS_OK_MENUBAR, gAppObject.resourceInstance(), dialog);
    SetDlgItemTextW(dialog, IDC_AMS_INFO_NAME, name_.c_str());
    SetDlgItemTextW(dialog, IDC_AMS_INFO_VENDOR, vendor_.c_str());
    // The three texts are shown exactly as they were given at construction.
    SetDlgItemTextW(dialog, IDC_AMS_INFO_VERSION, version_.c_str());
    *result = 1;
    return true;
  }
  // Every other message, OK and Cancel included, is left to EndOnOkOrCancel to handle or decline.
  return EndOnOkOrCancel(message, wParam, result);
}
