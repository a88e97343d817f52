// The module registry (see modules.h).
#include "toolkit/modules.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/alert.h"
#include "toolkit/button.h"
#include "toolkit/check_box.h"
#include "toolkit/command_menu.h"
#include "toolkit/component.h"
#include "toolkit/confirm.h"
#include "toolkit/container.h"
#include "toolkit/date_field.h"
#include "toolkit/drawing.h"
#include "toolkit/event.h"
#include "toolkit/gauge.h"
#include "toolkit/implicit_list.h"
#include "toolkit/item_list.h"
#include "toolkit/label.h"
#include "toolkit/list_box.h"
#include "toolkit/list_element.h"
#include "toolkit/popup_list.h"
#include "toolkit/popup_window.h"
#include "toolkit/radio_button.h"
#include "toolkit/string.h"
#include "toolkit/text_box.h"
#include "toolkit/text_component.h"
#include "toolkit/text_editor.h"
#include "toolkit/ticker.h"
#include "toolkit/title.h"

namespace {

// The two state words start at zero in every run. Each started row ORs its masks into them, and
// `rows` keeps the table that init used so fin-all stops the same records.
struct RegistryState {
  uint32_t word1;
  uint32_t word2;
  VmPtr<const JoeModuleRecord> rows;  // the rows of the last init-all
};
VS_VMBSS(RegistryState) gRegistry;

// The row functions of each module; stateless modules and those not built
// yet start and stop with nothing to do.
constexpr JoeModuleInit initOf(int32_t row) {
  switch (row) {
    case kJoeRowString:
      return joeString_moduleInit;
    case kJoeRowEvent:
      return joeEvent_moduleInit;
    case kJoeRowDrawing:
      return joeScreen_moduleInit;
    case kJoeRowComponent:
      return joeComponent_moduleInit;
    case kJoeRowDateField:
      return joeDateField_moduleInit;
    case kJoeRowContainer:
      return joeContainer_moduleInit;
    case kJoeRowTextComponent:
      return joeText_moduleInit;
    case kJoeRowTextBox:
      return joeTextBox_moduleInit;
    case kJoeRowListElement:
      return joeListElement_moduleInit;
    case kJoeRowList:
      return joeItemList_moduleInit;
    case kJoeRowListBox:
      return joeListBox_moduleInit;
    case kJoeRowCheckBox:
      return joeCheckBox_moduleInit;
    case kJoeRowRadioButton:
      return joeRadioButton_moduleInit;
    case kJoeRowImplicitList:
      return joeImplicitList_moduleInit;
    case kJoeRowButton:
      return joeButton_moduleInit;
    case kJoeRowTicker:
      return joeTicker_moduleInit;
    case kJoeRowLabel:
      return joeLabel_moduleInit;
    case kJoeRowTitle:
      return joeTitle_moduleInit;
    case kJoeRowGauge:
      return joeGauge_moduleInit;
    case kJoeRowAlert:
      return joeAlert_moduleInit;
    case kJoeRowCommandMenu:
      return joeCommandMenu_moduleInit;
    case kJoeRowPopupList:
      return joePopupList_moduleInit;
    case kJoeRowPermissionDialog:
      return joeConfirm_moduleInit;
    case kJoeRowPopupWindow:
      return joePopupWindow_moduleInit;
    // Any row without its own case gets the service's init, and `finOf` below does the same for
    // fin, so every table record holds two callable functions.
    default:
      return joeService_moduleInit;
  }
}
constexpr JoeModuleFin finOf(int32_t row) {
  switch (row) {
    case kJoeRowString:
      return joeString_moduleFin;
    case kJoeRowEvent:
      return joeEvent_moduleFin;
    case kJoeRowDrawing:
      return joeScreen_moduleFin;
    case kJoeRowComponent:
      return joeComponent_moduleFin;
    case kJoeRowDateField:
      return joeDateField_moduleFin;
    case kJoeRowContainer:
      return joeContainer_moduleFin;
    case kJoeRowTextComponent:
      return joeText_moduleFin;
    case kJoeRowTextBox:
      return joeTextBox_moduleFin;
    case kJoeRowListElement:
      return joeListElement_moduleFin;
    case kJoeRowList:
      return joeItemList_moduleFin;
    case kJoeRowListBox:
      return joeListBox_moduleFin;
    case kJoeRowCheckBox:
      return joeCheckBox_moduleFin;
    case kJoeRowRadioButton:
      return joeRadioButton_moduleFin;
    case kJoeRowImplicitList:
      return joeImplicitList_moduleFin;
    case kJoeRowButton:
      return joeButton_moduleFin;
    case kJoeRowTicker:
      return joeTicker_moduleFin;
    case kJoeRowLabel:
      return joeLabel_moduleFin;
    case kJoeRowTitle:
      return joeTitle_moduleFin;
    case kJoeRowGauge:
      return joeGauge_moduleFin;
    case kJoeRowAlert:
      return joeAlert_moduleFin;
    case kJoeRowCommandMenu:
      return joeCommandMenu_moduleFin;
    case kJoeRowPopupList:
      return joePopupList_moduleFin;
    case kJoeRowPermissionDialog:
      return joeConfirm_moduleFin;
    case kJoeRowPopupWindow:
      return joePopupWindow_moduleFin;
    default:
      return joeService_moduleFin;
  }
}

}  // namespace

// The row macro emits one record per row, in row order, with its functions picked at compile time.
// The zero-mask closing record lies past index kJoeModuleRows - 1, so neither loop reaches it.
const JoeModuleRecord joeModules_rows[kJoeModuleRows + 1] = {
#define JOE_ROW_RECORD(row, mask1, mask2, name) {mask1, mask2, initOf(row), finOf(row)},
    JOE_MODULE_ROWS(JOE_ROW_RECORD)
#undef JOE_ROW_RECORD
        {0, 0, joeService_moduleInit, joeService_moduleFin},
};

int32_t joeModules_initAll(int32_t count, const char* const* options, const JoeServiceTable* table) {
  return joeModules_initRows(joeModules_rows, count, options, table);
}

int32_t joeModules_initRows(const JoeModuleRecord* rows, int32_t count, const char* const* options,
                            const JoeServiceTable* table) {
  // The service table is installed before the started check and before any row's init runs.
  joeService_set(table);
  // Any set bit in either word, the platform bit included, means an earlier start has not been
  // fully stopped.
  if (gRegistry.word1 != 0 || gRegistry.word2 != 0) joeError_raise(kJoeErrorState);
  // Stored before the loop so that a failing row's fin-all walks this same table.
  gRegistry.rows = rows;
  for (int32_t i = 0; i < kJoeModuleRows; ++i) {
    const int32_t result = rows[i].init(count, options);
    if (result < 0) {
      joeModules_finAll();
      return result;
    }
    // A row's bits are set only after its init succeeds. If row 3 fails, its own fin is not
    // called, and fin-all stops rows 2, 1 and 0 in that order.
    gRegistry.word1 |= rows[i].mask1;
    gRegistry.word2 |= rows[i].mask2;
  }
  // The native start runs only after all kJoeModuleRows rows have started, and its failure unwinds
  // them all.
  const int32_t result = JgurInit(count, options);
  if (result < 0) {
    joeModules_finAll();
    return result;
  }
  // The platform bit is set only on success. The answer is JgurInit's own result, which may be
  // above zero.
  gRegistry.word1 |= kJoePlatformStarted;
  return result;
}

int32_t joeModules_finAll() {
  // Cleared first and unconditionally, even when no table has ever been stored.
  gRegistry.word1 &= ~kJoePlatformStarted;
  const JoeModuleRecord* rows = gRegistry.rows.get();
  if (rows == nullptr) return 0;
  for (int32_t i = kJoeModuleRows - 1; i >= 0; --i) {
    const JoeModuleRecord& row = rows[i];
    // A row with no bit set in either word was never started or is already stopped, so its fin is
    // skipped.
    if ((gRegistry.word1 & row.mask1) == 0 && (gRegistry.word2 & row.mask2) == 0) continue;
    const int32_t result = row.fin();
    // The walk stops here with this row's bits still set, so a later fin-all starts again at this
    // row.
    if (result < 0) return result;
    // Bits are cleared only after fin succeeds.
    gRegistry.word1 &= ~row.mask1;
    gRegistry.word2 &= ~row.mask2;
  }
  return 0;
}

int32_t joeModules_hasOption(int32_t count, const char* const* options, const char* option) {
  // A null list, a count of zero or less, and null entries all yield no match. The comparison is
  // exact and case-sensitive.
  for (int32_t i = 0; options != nullptr && i < count; ++i) {
    if (options[i] != nullptr && std::strcmp(options[i], option) == 0) return 1;
  }
  return 0;
}

uint32_t joeModules_word1() { return gRegistry.word1; }
uint32_t joeModules_word2() { return gRegistry.word2; }
