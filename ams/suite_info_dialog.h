// The suite information dialog (template 306): the name, vendor and
// version of a suite, given at construction, in the template's value
// statics; 176 x 180 pixels, one soft key (OK).
#pragma once

#include <string>

#include "ams/ams_dialog.h"

class CSuiteInfoDialog : public AmsDialog {
 public:
  CSuiteInfoDialog(std::u16string name, std::u16string vendor, std::u16string version)
      : name_(std::move(name)), vendor_(std::move(vendor)), version_(std::move(version)) {}
  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

 private:
  std::u16string name_;
  std::u16string vendor_;
  std::u16string version_;
  HWND bar_ = nullptr;
};
