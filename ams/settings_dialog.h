// The settings dialog (template 304): the media volume 0 to 9, a spin box
// under a bold caption, kept in HKCU "Software\Vostel" "Volume" and
// read-only (shown as 0, nothing written) while HKCU "System\State"
// "Profile" is "Silent". Done (113) stores the chosen level; a stored value
// outside 0..9 opens with no selection, and Done without a selection
// stores nothing.
#pragma once

#include <cstdint>

#include "ams/ams_dialog.h"
#include "ce/gdi/objects.h"

class CSettingsDialog : public AmsDialog {
 public:
  ~CSettingsDialog() override;
  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  LRESULT OnInitDialog();

  HWND bar_ = nullptr;
  HWND list_ = nullptr;
  HWND upDown_ = nullptr;
  HWND caption_ = nullptr;
  int32_t volume_ = -1;
  uint8_t enabled_ = 1;
  HFONT bold_ = nullptr;
};

// The stored volume: 0 while the profile is silent; 4 when none is stored
// (then written); -1 when the key can be neither opened nor made.
int32_t getCurrentVolume();
void setCurrentVolume(int32_t level);
bool IsCurrentProfileSilent();
