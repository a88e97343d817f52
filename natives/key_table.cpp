// The key table (see key_table.h).
#include "natives/key_table.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "port/lcdui_device.h"
#include "vm/services/memory/memory_service.h"

namespace {

struct InitialRow {
  int32_t keyCode;
  const char* name;
};

// Rows in platform-number order; empty rows have code 0 and no name.
constexpr InitialRow kInitialRows[kKeyTableRows] = {
    {48, "NUM0"},  {49, "NUM1"},  {50, "NUM2"},  {51, "NUM3"}, {52, "NUM4"},  {53, "NUM5"}, {54, "NUM6"},
    {55, "NUM7"},  {56, "NUM8"},  {57, "NUM9"},  {42, "STAR"}, {35, "POUND"}, {0, nullptr}, {0, nullptr},
    {0, nullptr},  {0, nullptr},  {2, "LEFT"},   {1, "UP"},    {5, "RIGHT"},  {6, "DOWN"},  {20, "SELECT"},
    {21, "SOFT1"}, {22, "SOFT2"}, {23, "SOFT3"}, {0, nullptr}, {10, "SEND"},  {8, "CLEAR"}};

// The device's game-action entries: 0-11 feed rows 0-11, 12-16 rows 16-20.
constexpr int32_t kDeviceActions = 17;
constexpr int32_t kDeviceDirectEntries = 12;
// Device entries 12 to 16 land at row 16 + (i - 12), so entry 12 goes to row 16 and entry 16 to
// row 20, skipping the empty rows 12 to 15.
constexpr int32_t kDeviceShiftedRow = 16;

struct KeyTableState {
  int32_t loaded;
  KeyRow rows[kKeyTableRows];
  int32_t gameActions[kKeyTableRows];
  // rows[] is a byte copy of this block, and its name pointers point into the block's name area,
  // so the block must stay allocated until the next replacement frees it.
  VmPtr<KeyRow> replaced;   // the rows' block of the last replacement, or none
  VmPtr<KeyRow> extension;  // a memory-service block, names following the rows
  int32_t extensionCount;
};

VS_VMBSS(KeyTableState) gKeys{};

// The rows are filled from kInitialRows on first use; every public function reaches the table
// through here.
KeyTableState& keys() {
  if (gKeys.loaded == 0) {
    for (int32_t i = 0; i < kKeyTableRows; ++i) {
      const InitialRow& r = kInitialRows[i];
      gKeys.rows[i].keyCode = r.keyCode;
      gKeys.rows[i].name = r.name;
      // The length comes from strlen here, but names are later handled as counted, unterminated
      // bytes.
      gKeys.rows[i].length = r.name == nullptr ? 0 : static_cast<int32_t>(std::strlen(r.name));
    }
    gKeys.loaded = 1;
  }
  return gKeys;
}

// These are the empty rows of the initial table: 12 to 15 and 24.
bool isEmptyRow(int32_t i) { return (i >= 12 && i <= 15) || i == 24; }

bool checkRows(const KeyRow* rows, const KeyRow* extension, int32_t count) {
  // A positive count with a null extension fails the checks, so copyRows never reads through a
  // null pointer.
  if (count < 0 || (count > 0 && extension == nullptr)) return false;
  for (int32_t i = 0; i < kKeyTableRows; ++i) {
    const KeyRow& r = rows[i];
    if (isEmptyRow(i)) {
      if (r.keyCode != 0 || r.name.raw != 0 || r.length != 0) return false;
      continue;
    }
    if (r.keyCode == 0 || r.name.raw == 0 || r.length <= 0) return false;
    // The code must differ from every earlier row and from every extension row. Together with the
    // loop at 231, this makes all codes across both lists distinct.
    for (int32_t j = 0; j < i; ++j)
      if (rows[j].keyCode == r.keyCode) return false;
    for (int32_t k = 0; k < count; ++k)
      if (extension[k].keyCode == r.keyCode) return false;
  }
  for (int32_t k = 0; k < count; ++k) {
    if (extension[k].keyCode == 0 || extension[k].name.raw == 0 || extension[k].length < 1) return false;
    for (int32_t j = 0; j < k; ++j)
      if (extension[j].keyCode == extension[k].keyCode) return false;
  }
  return true;
}

// A memory-service block holding copies of the rows and, after them, their
// names; a row without a name keeps none.
KeyRow* copyRows(const KeyRow* rows, int32_t count) {
  // The size is summed in 64 bits so a large count or long names cannot wrap. For the 27 main rows
  // the block is 324 bytes plus the name bytes.
  int64_t bytes = static_cast<int64_t>(count) * sizeof(KeyRow);
  for (int32_t k = 0; k < count; ++k) bytes += rows[k].name.raw != 0 ? rows[k].length : 0;
  if (bytes > INT32_MAX) return nullptr;
  auto* copy = static_cast<KeyRow*>(vsMemory_allocPointer(static_cast<int32_t>(bytes)));
  if (copy == nullptr) return nullptr;
  // The names start right after the row array, inside the same block.
  char* names = reinterpret_cast<char*>(copy + count);
  for (int32_t k = 0; k < count; ++k) {
    copy[k] = rows[k];
    if (rows[k].name.raw == 0) continue;
    std::memcpy(names, rows[k].name.get(), static_cast<size_t>(rows[k].length));
    // The copy's name is re-pointed at its own bytes, so nothing the caller owns is kept.
    copy[k].name = names;
    names += rows[k].length;
  }
  return copy;
}

}  // namespace

int32_t vsKeyTable_keyCode(int32_t platformNumber) {
  KeyTableState& k = keys();
  if (platformNumber >= 0 && platformNumber < kKeyTableRows) return k.rows[platformNumber].keyCode;
  // The subtraction is done in 64 bits so a value near INT32_MIN cannot wrap into the extension
  // range. Platform number 258 gives index 2.
  const int64_t index = static_cast<int64_t>(platformNumber) - kKeyExtensionBase;
  if (index >= 0 && index < k.extensionCount) return k.extension.get()[index].keyCode;
  // A number in neither range is returned unchanged.
  return platformNumber;
}

int32_t vsKeyTable_platformNumber(int32_t keyCode) {
  KeyTableState& k = keys();
  for (int32_t i = 0; i < kKeyTableRows; ++i)
    if (k.rows[i].keyCode == keyCode) return i;
  for (int32_t i = 0; i < k.extensionCount; ++i)
    if (k.extension.get()[i].keyCode == keyCode) return kKeyExtensionBase + i;
  return -1;
}

bool vsKeyTable_name(int32_t keyCode, const char** name, int32_t* length) {
  KeyTableState& k = keys();
  const auto found = [&](const KeyRow& r) {
    if (r.keyCode != keyCode || r.name.raw == 0) return false;
    *name = r.name.get();
    *length = r.length;
    return true;
  };
  for (const KeyRow& r : k.rows)
    if (found(r)) return true;
  for (int32_t i = 0; i < k.extensionCount; ++i)
    if (found(k.extension.get()[i])) return true;
  return false;
}

int32_t vsKeyTable_replace(const KeyRow* rows, const KeyRow* extension, int32_t extensionCount) {
  if (rows == nullptr || !checkRows(rows, extension, extensionCount)) return 0;
  KeyRow* main = copyRows(rows, kKeyTableRows);
  KeyRow* added = extensionCount > 0 ? copyRows(extension, extensionCount) : nullptr;
  // If either allocation fails, the table and the old blocks are left as they were.
  if (main == nullptr || (extensionCount > 0 && added == nullptr)) {
    vsMemory_freePointer(main);
    vsMemory_freePointer(added);
    return 0;
  }
  KeyTableState& k = keys();
  // The old blocks are freed only after both new ones exist.
  vsMemory_freePointer(k.replaced.get());
  vsMemory_freePointer(k.extension.get());
  std::memcpy(k.rows, main, sizeof k.rows);
  k.replaced = main;
  k.extension = added;
  k.extensionCount = extensionCount;
  return 1;
}

void vsKeyTable_fillGameActions() {
  uint32_t device[kDeviceActions] = {};
  JkDeviceGetGameActionTable(device);
  KeyTableState& k = keys();
  for (int32_t i = 0; i < kDeviceActions; ++i) {
    const int32_t row = i < kDeviceDirectEntries ? i : kDeviceShiftedRow + (i - kDeviceDirectEntries);
    k.gameActions[row] = static_cast<int32_t>(device[i]);
  }
}

int32_t vsKeyTable_gameAction(int32_t keyCode) {
  const int32_t n = vsKeyTable_platformNumber(keyCode);
  if (n < 0) return -1;
  // Extension numbers (256 and up) have no game-action slot, so they report 0.
  return n < kKeyTableRows ? keys().gameActions[n] : 0;
}

int32_t vsKeyTable_keyCodeOfGameAction(int32_t action) {
  KeyTableState& k = keys();
  // Scanning downward means that when several rows share an action, the highest row wins; the
  // rows' code is returned, not the extension's.
  for (int32_t i = kKeyTableRows - 1; i >= 0; --i)
    if (k.gameActions[i] == action) return k.rows[i].keyCode;
  return 0;
}
