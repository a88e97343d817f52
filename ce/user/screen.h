// The device's screen geometry, one table for the device server and its
// programs:
//
//   y 0   +------------------------+
//         | task bar          26px |
//   y 26  +------------------------+
//         |                        |
//         | CW_USEDEFAULT window   |  (0, 26) 240 x 274
//         |                        |
//   y 300 +------------------------+
//         | menu bar          20px |
//   y 320 +------------------------+
//           240 px, RGB565
//
// Windows have no non-client area: a window's client rectangle is its
// window rectangle moved to (0, 0). Window sizes lie in 0..kMaxWindowSize.
#pragma once

#include <cstdint>

constexpr int kScreenWidth = 240;
constexpr int kScreenHeight = 320;
constexpr int kTaskBarHeight = 26;
constexpr int kMenuBarHeight = 20;
constexpr int kMaxWindowSize = 1024;

// CW_USEDEFAULT for a top-level window: the work area less the menu bar.
constexpr int kDefaultWindowX = 0;
constexpr int kDefaultWindowY = kTaskBarHeight;
constexpr int kDefaultWindowWidth = kScreenWidth;
constexpr int kDefaultWindowHeight = kScreenHeight - kTaskBarHeight - kMenuBarHeight;

static_assert(kDefaultWindowHeight == 274, "the default window fills the screen between the bars");
