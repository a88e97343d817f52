// The soft-key bar's resource reader (see menubar_template.h).
#include "ce/ui/menubar_template.h"

#include "ce/base/lasterror.h"
#include "ce/ui/resource_defs.h"

namespace {

// Reads the little-endian 16-bit word at a word index, so index 3 reads bytes 6 and 7 and the
// second of them becomes the high half.
uint16_t wordAt(const uint8_t* data, size_t index) {
  return static_cast<uint16_t>(data[2 * index] | data[2 * index + 1] << 8);
}

}  // namespace

DWORD vsCeBar_readTemplate(const uint8_t* data, size_t size, CeBarTemplate* out) {
  // A null pointer counts as no words, and halving the size drops an odd trailing byte.
  const size_t words = data == nullptr ? 0 : size / 2;
  if (words < kCeBarHeaderWords) return ERROR_INVALID_DATA;
  out->menuId = wordAt(data, 0);
  out->count = wordAt(data, 1);
  // With a count of 2 the data needs 2 + 2 * 7 = 16 words, which is 32 bytes; longer data passes.
  if (out->count > kCeBarMaxButtons || words < kCeBarHeaderWords + out->count * kCeBarButtonWords)
    return ERROR_INVALID_DATA;
  for (size_t i = 0; i < out->count; ++i) {
    const size_t at = kCeBarHeaderWords + i * kCeBarButtonWords;
    CeBarTemplateButton& b = out->buttons[i];
    // Casting to int16_t keeps the sign, so the word 0xFFFE is stored in the int field as -2.
    b.image = static_cast<int16_t>(wordAt(data, at));
    b.command = wordAt(data, at + 1);
    b.state = static_cast<uint8_t>(wordAt(data, at + 2));
    b.style = static_cast<uint8_t>(wordAt(data, at + 3));
    b.stringId = wordAt(data, at + 4);
    // The word at at + 5 is never read.
    b.popup = wordAt(data, at + 6);
  }
  return 0;
}
