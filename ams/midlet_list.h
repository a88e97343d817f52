// CMainMidletList, the list window of Vostel_AMS: a full-screen list of
// the installed suites with their icons (mode 1) and, for a suite of
// several MIDlets, the list of its MIDlets (mode 2), with the soft-key
// menu that runs, deletes, shows a suite's information and rules, opens
// About and the settings, starts the browser on the download page, or
// exits.
//
// Rows mirror the host's suite list (cOjmsList): in mode 1 row i is record
// i, in mode 2 row j is MIDlet j of the selected suite. A run or an exit is
// asked of the main window (AMS_LIST_RUN_MIDLET, AMS_LIST_EXIT); the
// MIDlet identifier is the suite id in the low 16 bits and the MIDlet index
// in the high 16 bits.
//
// Image list: index 0 the default suite icon, 1 the default MIDlet icon,
// then the shown rows' own icons, dropped again at every refill.
//
// Menus: bar 201 in mode 1 (download, and the menu whose first item is the
// "Приложение" submenu: delete 103, update 105, rules 106, information
// 107), bar 202 in mode 2 (exit). Delete is grayed for a ROM suite and a
// card suite; update is always grayed once a suite is chosen.
#pragma once

#include <cstdint>

#include "ams/ams_dialog.h"
#include "ce/ui/imagelist.h"
#include "ce/ui/menu.h"
#include "storage/suiteindex.h"

class CMainMidletList : public AmsDialog {
 public:
  enum Mode : uint32_t { kSuites = 1, kMidlets = 2 };

  CMainMidletList() = default;
  ~CMainMidletList() override;

  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  // Empties the rows and fills them again by mode from the suite list as
  // it stands; row 0 selected and focused.
  void Refill();
  // The suite list read again from the suite storage (after an install),
  // then the suite level refilled.
  void Reload();

  uint32_t mode() const { return mode_; }
  HWND listView() const { return listView_; }
  HIMAGELIST imageList() const { return imageList_; }
  HWND suiteBar() const { return suiteBar_; }
  HWND midletBar() const { return midletBar_; }
  // The selected row (0 when none is or the list is empty).
  int SelectedRow() const;

 private:
  LRESULT OnInitDialog();
  void OnNotify(const NMHDR* header);
  void OnCommand(UINT command);
  void FillSuites();
  void FillMidlets();
  // Adds the row; its image is the MIDlet's own icon or `fallback`.
  void AddRow(int row, const char16_t* text, int32_t suite, int32_t midlet, int fallback, HDC dc);
  void UpdateMenu(int row);
  void Run();
  void ExitOrBack();
  void Delete();
  void Information();
  void Rules();
  void Download();
  HMENU Popup() const;

  HWND suiteBar_ = nullptr;
  HWND midletBar_ = nullptr;
  HWND listView_ = nullptr;
  HIMAGELIST imageList_ = nullptr;
  uint32_t mode_ = kSuites;
  int32_t suiteIcon_ = -1;
  int32_t midletIcon_ = -1;
  int32_t selectedSuite_ = -1;
  int32_t secondSelection_ = -1;
  uint8_t handled_ = 0;
  bool storageStarted_ = false;
};

// Sets delete (103) and update (105) in the list menu's popup for the
// suite shown at the selected row.
void AmsUpdateSuiteMenu(HMENU popup, const OjmsSuiteInfo& suite);
// Grays delete, update, rules and information: the list shows no suite.
void AmsGraySuiteMenu(HMENU popup);
