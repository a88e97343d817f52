// The device screen: the desktop, the visible top-level windows' pictures
// bottom up, the task bar, in RGB565 on 240 x 320 (ce/user/screen.h).
//
//   +------------------------+  task bar (26 px), a start icon at (5, 5)
//   |[] Title                |  unless the foreground window hid it, and
//   +------------------------+  the foreground window's title in white
//                               (none while Home covers the windows)
//   | windows, bottom first, |  each picture at its window's rectangle,
//   | over the desktop colour|  clipped to the screen; a window not yet
//   |                        |  painted shows black
//   +------------------------+
//
// The title is drawn in SYSTEM_FONT by the layer's own text code (ce/gdi),
// from x = 26, centred on the bar's height, cut at its right end. At the
// bar's right end 8 x 8 indicators show, right to left, the backlight held
// on (yellow), the vibrator (magenta) and a call being placed (green),
// each in its own fixed place, over the title. Home
// covers every window with the desktop. While the foreground window's
// process shows the wait cursor, a 16 x 16 hourglass sits in the middle of
// the screen. All colours come from one table.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "ce/user/screen.h"

struct CeLayer {
  int32_t x, y, cx, cy;
  const std::vector<uint16_t>* picture;  // cx x cy, or empty: never painted
};

struct CeScreenState {
  bool covered;          // Home: the desktop over every window
  bool taskBar;          // false while the foreground window hides it
  bool startIcon;        // false while the foreground window hides it
  bool hourglass;        // the foreground window's process shows IDC_WAIT
  std::u16string title;  // the foreground window's, on the task bar
  bool backlight;        // indicators on the task bar
  bool vibration;
  bool call;
};

constexpr size_t kScreenPixels = static_cast<size_t>(kScreenWidth) * kScreenHeight;

// An RGB colour 0x00BBGGRR in RGB565.
uint16_t vsCeCompositor_rgb565(uint32_t colour);

// Composes the screen into `screen` (kScreenPixels, row-major).
void vsCeCompositor_compose(const std::vector<CeLayer>& bottomUp, const CeScreenState& state,
                            std::vector<uint16_t>* screen);
