// The soft-key bar's resource (RCDATA, 16-bit little-endian words) and its
// checked reader:
//
//   word 0      menu id
//   word 1      button count, at most 2
//   words 2..   per button 7 words: image, command, state, style,
//               string id (0: no text), 0, popup index (NOMENU: none)
//
// Words after the buttons are ignored.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/core/windows_types.h"

constexpr size_t kCeBarMaxButtons = 2;
constexpr size_t kCeBarHeaderWords = 2;
constexpr size_t kCeBarButtonWords = 7;

struct CeBarTemplateButton {
  int image;  // sign-extended: I_IMAGENONE is -2
  uint16_t command;
  uint8_t state;
  uint8_t style;
  uint16_t stringId;
  uint16_t popup;
};

struct CeBarTemplate {
  uint16_t menuId;
  size_t count;
  CeBarTemplateButton buttons[kCeBarMaxButtons];
};

// 0, or the error that refuses the data: ERROR_INVALID_DATA for a count
// over 2 or data too short. A popup index names a popup of the MENU whose
// id is the menu id, in the same module.
DWORD vsCeBar_readTemplate(const uint8_t* data, size_t size, CeBarTemplate* out);
