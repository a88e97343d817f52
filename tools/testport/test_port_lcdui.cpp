// The test port's soft-key and device stand-ins of port/lcdui_device.h:
// each writes one trace line naming itself and its arguments; the tables
// hold the device's values. The soft-key ones are weak: Vostel_VM's own
// replace them.
#include <string>

#include "port/lcdui_device.h"
#include "port/trace.h"

// Each UTF-16 unit below 0x80 becomes its ASCII character and any other unit becomes '?'. For
// example, units 'O', 'K', 0x00E9 give "OK?". A `count` of zero or less gives an empty label.
__attribute__((weak)) int32_t JkSoftkeySetLabel(const uint16_t* text, int32_t count, int32_t index) {
  std::string label;
  for (int32_t i = 0; i < count; ++i) label += text[i] < 0x80 ? static_cast<char>(text[i]) : '?';
  TracePrintfA("JkSoftkeySetLabel(%s, %d, %d)\n", label.c_str(), count, index);
  return 1;
}

__attribute__((weak)) int32_t JkSoftkeyPaint() {
  TracePrintfA("JkSoftkeyPaint()\n");
  return 1;
}

__attribute__((weak)) int32_t JkSoftkeyPostOp2(int32_t number) {
  TracePrintfA("JkSoftkeyPostOp2(%d)\n", number);
  return 1;
}

__attribute__((weak)) int32_t JkSoftkeyPostOp3() {
  TracePrintfA("JkSoftkeyPostOp3()\n");
  return 1;
}

__attribute__((weak)) int32_t JkSoftkeyPostOp4(int32_t number) {
  TracePrintfA("JkSoftkeyPostOp4(%d)\n", number);
  return 1;
}

void JkDeviceGetCommandKeyTable(uint32_t* out) {
  TracePrintfA("JkDeviceGetCommandKeyTable()\n");
  if (out == nullptr) return;
  // The first four entries get 21 and all later entries get 22.
  for (int32_t i = 0; i < kCommandKeyTableSize; ++i) out[i] = i < 4 ? 21 : 22;
}

void JkDeviceGetGameActionTable(uint32_t* out) {
  TracePrintfA("JkDeviceGetGameActionTable()\n");
  if (out == nullptr) return;
  // Copied entry by entry in this order; any entry past the listed initializers would be zero.
  static const uint32_t kActions[kGameActionTableSize] = {0, 9, 10, 11, 12, 0, 0, 0, 0,
                                                          0, 0, 0,  2,  1,  5, 6, 8};
  for (int32_t i = 0; i < kGameActionTableSize; ++i) out[i] = kActions[i];
}

int32_t JkDeviceStartBacklightFlash(int32_t duration) {
  TracePrintfA("JkDeviceStartBacklightFlash(%d)\n", duration);
  // A negative duration is refused with 0, while zero and positive durations answer 1. Vibration,
  // below, accepts any duration.
  return duration < 0 ? 0 : 1;
}

int32_t JkDeviceStartVibration(int32_t duration) {
  TracePrintfA("JkDeviceStartVibration(%d)\n", duration);
  return 1;
}
