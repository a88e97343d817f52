// The permission rules dialog (template 305): per function group of a
// suite's protection domain that offers at least one grant mode, a caption
// and a spin box of the modes the group allows, opened on the group's
// current mode (none when it matches no allowed mode). OK writes the rows
// whose choice changed: each permission of the group gets the new mode in
// its low four bits, its other bits kept; Cancel writes nothing.
//
// OK refuses (writes nothing, shows the policy's warning and stays open) a
// choice that an exclusive rule of the policy forbids, such as network and
// auto invocation both Blanket. A domain that does not load, or that has no
// permissions, shows no rows.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "ams/ams_dialog.h"
#include "storage/suiteindex.h"

class CRulesDialog : public AmsDialog {
 public:
  struct Pair {
    uint32_t setting;
    uint32_t permission;
  };
  struct RuleRow {
    HWND caption = nullptr;
    HWND list = nullptr;
    HWND upDown = nullptr;
    int32_t openIndex = -1;
    uint8_t shown = 0;
    uint32_t group = 0;
    std::vector<Pair> pairs;
  };

  explicit CRulesDialog(const OjmsSuiteInfo& suite) : suite_(suite) {}
  bool ProcessMessage(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;

  const std::vector<RuleRow>& rows() const { return rows_; }

 private:
  LRESULT OnInitDialog();
  void OnOk();
  // The grant mode bit chosen on the row (its current one when unchanged):
  // 0 when none.
  uint32_t ChosenMode(const RuleRow& row) const;
  // A pair of rows whose modes an exclusive rule forbids: shown, true.
  bool RefusedByRule();

  HWND bar_ = nullptr;
  OjmsSuiteInfo suite_;
  std::vector<RuleRow> rows_;
  int32_t permissionCount_ = -1;
};

// The caption string of a function group: the first three groups have their
// own, every later one reads "Читать данные?".
uint32_t AmsRuleCaption(uint32_t group);
