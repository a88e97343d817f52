// The key table: the platform's key numbers (0..26, and 256 on for the rows
// of an extension list) mapped to Java key codes and key names, and the
// game actions of the rows.
//
//   row: | key code i32 | name VmPtr (bytes, not terminated) | length i32 |
//
//   rows 0-9 "NUM0".."NUM9" (48-57), 10 "STAR" (42), 11 "POUND" (35),
//   12-15 empty, 16 "LEFT" (2), 17 "UP" (1), 18 "RIGHT" (5), 19 "DOWN" (6),
//   20 "SELECT" (20), 21-23 "SOFT1".."SOFT3" (21-23), 24 empty,
//   25 "SEND" (10), 26 "CLEAR" (8)
//
// The table, the game actions (27 words, 0 until filled from the device)
// and the extension list are VM variables: each run starts from the
// initial rows. A replacement copies its rows and the extension rows, with
// their names, into memory-service blocks, so nothing the caller owns is
// kept. VM thread only.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"

inline constexpr int32_t kKeyTableRows = 27;
inline constexpr int32_t kKeyExtensionBase = 256;

struct KeyRow {
  int32_t keyCode;
  VmPtr<const char> name;
  int32_t length;
};
static_assert(sizeof(KeyRow) == 12);
static_assert(offsetof(KeyRow, name) == 4);
static_assert(offsetof(KeyRow, length) == 8);

// The key code of a platform number; any other number unchanged.
int32_t vsKeyTable_keyCode(int32_t platformNumber);
// The platform number of a key code (extension rows 256 + index), or -1.
int32_t vsKeyTable_platformNumber(int32_t keyCode);
// The name of the key code's first named row: true with the bytes and
// their count.
bool vsKeyTable_name(int32_t keyCode, const char** name, int32_t* length);
// Replaces the table: 1 when the rows pass the checks (distinct non-zero
// codes across both lists, rows 12-15 and 24 all zero, every other row and
// every extension row with a code and a name of at least one byte), else
// 0 with nothing changed. extension may be null (count 0).
int32_t vsKeyTable_replace(const KeyRow* rows, const KeyRow* extension, int32_t extensionCount);
// Fills the game actions from the device's 17-entry table: entries 0-11 to
// rows 0-11, 12-16 to rows 16-20.
void vsKeyTable_fillGameActions();
// The game action of a key code: -1 without a platform number, the row's
// action below 256, 0 for extension rows.
int32_t vsKeyTable_gameAction(int32_t keyCode);
// The key code of the last row (26 down to 0) with the action, else 0.
int32_t vsKeyTable_keyCodeOfGameAction(int32_t action);
