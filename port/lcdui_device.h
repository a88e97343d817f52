// The soft-key bar and device functions that the lcdui natives call: labels
// and repaint of the soft-key bar (the numbered operations are accepted and
// ignored by the window), the device's command-key and game-action tables,
// backlight flashing and vibration. Vostel_VM defines them; test programs
// link the test port's stand-ins, each writing one trace line.
#pragma once

#include <cstdint>

inline constexpr int32_t kJkCommandKeyEntries = 7;
inline constexpr int32_t kJkGameActionEntries = 17;

// Posts the label (count UTF-16 units, copied) for soft key 1 (left) or 2.
int32_t JkSoftkeySetLabel(const uint16_t* text, int32_t count, int32_t index);
int32_t JkSoftkeyPaint();
int32_t JkSoftkeyPostOp2(int32_t number);
int32_t JkSoftkeyPostOp3();
int32_t JkSoftkeyPostOp4(int32_t number);
// Entries 0-3 the left soft key (21), 4-6 the right one (22); null ignored.
void JkDeviceGetCommandKeyTable(uint32_t* out);
// Game actions by key index (digits 0-9, star, pound, left, up, right,
// down, select): GAME_A..D on 1-4, the arrows and FIRE on select; null
// ignored.
void JkDeviceGetGameActionTable(uint32_t* out);
// 0 for a negative duration, else 1.
int32_t JkDeviceStartBacklightFlash(int32_t duration);
int32_t JkDeviceStartVibration(int32_t duration);
