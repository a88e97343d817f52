// The compositor (see compositor.h).
#include "ce/device/compositor.h"

#include <algorithm>

#include "ce/gdi/bitmap.h"
#include "ce/gdi/text.h"
#include "ce/user/paint.h"
#include "ce/user/screen.h"

namespace {

// One colour for each drawn element, named by the element it paints.
struct Colours {
  COLORREF desktop, taskBar, startIcon, glass, sand, title, backlight, vibration, call;
};
// Values in the same order as the fields of Colours.
constexpr Colours kColours{RGB(0x00, 0x80, 0x80), RGB(0x00, 0x00, 0x80), RGB(0xFF, 0xFF, 0xFF),
                           RGB(0, 0, 0),          RGB(0xFF, 0xD0, 0x40), RGB(0xFF, 0xFF, 0xFF),
                           RGB(0xFF, 0xFF, 0x00), RGB(0xFF, 0x00, 0xFF), RGB(0x00, 0xFF, 0x00)};

// '#' glass, 'o' sand, ' ' the screen below.
constexpr int kHourglassSize = 16;
// Sixteen rows of sixteen characters each, since the drawing loop reads every [y][x] up to
// kHourglassSize.
constexpr const char* kHourglass[kHourglassSize] = {
    "################", "#oooooooooooooo#", " #oooooooooooo# ", "  #oooooooooo#  ",
    "   #oooooooo#   ", "    #oooooo#    ", "     #oooo#     ", "      #oo#      ",
    "      #oo#      ", "     #oooo#     ", "    #oooooo#    ", "   #oooooooo#   ",
    "  #oooooooooo#  ", " #oooooooooooo# ", "#oooooooooooooo#", "################",
};

constexpr int kStartIconX = 5;
constexpr int kStartIconY = 5;
constexpr int kStartIconSize = 16;
constexpr int kTitleLeft = 26;
constexpr int kIndicatorSize = 8;
// Centres the indicators vertically in the task bar.
constexpr int kIndicatorTop = (kTaskBarHeight - kIndicatorSize) / 2;
// With indicators 8 pixels wide, a 12-pixel step leaves 4 pixels between neighbours.
constexpr int kIndicatorStep = 12;  // from the right end: backlight, vibration, call

// Fills the half-open rectangle [left,right)×[top,bottom) without clipping, so callers pass
// rectangles that lie on the screen.
void fill(std::vector<uint16_t>* screen, int left, int top, int right, int bottom, COLORREF colour) {
  const uint16_t pixel = vsCeCompositor_rgb565(colour);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x) (*screen)[static_cast<size_t>(y) * kScreenWidth + x] = pixel;
}

// Draws the title over the bar's rows of the screen: a 565 DIB of the bar
// takes those rows, the text, and goes back.
void drawTitle(std::vector<uint16_t>* screen, const std::u16string& title) {
  // Bit-field masks 0xF800/0x07E0/0x001F give the DIB the screen's 565 layout, so rows copy in and
  // out unconverted. The negative height makes it top-down, so row 0 is the screen's top row.
  struct {
    BITMAPINFOHEADER header;
    DWORD masks[3];
  } info{{sizeof(BITMAPINFOHEADER), kScreenWidth, -kTaskBarHeight, 1, 16, BI_BITFIELDS, 0, 0, 0, 0, 0},
         {0xF800, 0x07E0, 0x001F}};
  void* bits = nullptr;
  const HBITMAP bar = CreateDIBSection(nullptr, reinterpret_cast<const BITMAPINFO*>(&info), DIB_RGB_COLORS,
                                       &bits, nullptr, 0);
  const HDC dc = CreateCompatibleDC(nullptr);
  // If either object failed, whatever exists is released and the screen keeps the bar without a
  // title.
  if (bar == nullptr || dc == nullptr) {
    DeleteDC(dc);
    DeleteObject(bar);
    return;
  }
  // The previous object is put back at 707 before the DC and bitmap are deleted.
  const HGDIOBJ previous = SelectObject(dc, bar);
  auto* pixels = static_cast<uint16_t*>(bits);
  std::copy(screen->begin(), screen->begin() + kScreenWidth * kTaskBarHeight, pixels);
  SetBkMode(dc, TRANSPARENT);
  SetTextColor(dc, kColours.title);
  RECT rect{kTitleLeft, 0, kScreenWidth, kTaskBarHeight};
  // Only the first kCeMaxTextUnits units are drawn from a longer title.
  const size_t units = title.size() < kCeMaxTextUnits ? title.size() : kCeMaxTextUnits;
  DrawTextW(dc, title.data(), static_cast<int>(units), &rect,
            DT_LEFT | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
  std::copy(pixels, pixels + kScreenWidth * kTaskBarHeight, screen->begin());
  SelectObject(dc, previous);
  DeleteDC(dc);
  DeleteObject(bar);
}

}  // namespace

uint16_t vsCeCompositor_rgb565(uint32_t colour) { return vsCePaint_rgb565(colour); }

// Draws bottom to top: the desktop, then the layers (a later layer overwrites an earlier one),
// then the task bar, its icon, title and indicators, and last the hourglass above everything.
void vsCeCompositor_compose(const std::vector<CeLayer>& bottomUp, const CeScreenState& state,
                            std::vector<uint16_t>* screen) {
  screen->assign(kScreenPixels, 0);
  fill(screen, 0, 0, kScreenWidth, kScreenHeight, kColours.desktop);
  // A covered screen shows neither layers nor, at 740, the title.
  if (!state.covered) {
    for (const CeLayer& layer : bottomUp) {
      // Clips the layer to the screen. For example x = -10 and cx = 30 give left 0 and right 20,
      // and at then starts from the layer's column 10.
      const int left = layer.x < 0 ? 0 : layer.x;
      const int top = layer.y < 0 ? 0 : layer.y;
      const int right = layer.x + layer.cx > kScreenWidth ? kScreenWidth : layer.x + layer.cx;
      const int bottom = layer.y + layer.cy > kScreenHeight ? kScreenHeight : layer.y + layer.cy;
      // A layer with no picture, or an empty one, is painted black over its area.
      const bool painted = layer.picture != nullptr && !layer.picture->empty();
      for (int y = top; y < bottom; ++y) {
        for (int x = left; x < right; ++x) {
          const size_t at = static_cast<size_t>(y - layer.y) * layer.cx + (x - layer.x);
          (*screen)[static_cast<size_t>(y) * kScreenWidth + x] = painted ? (*layer.picture)[at] : 0;
        }
      }
    }
  }
  if (state.taskBar) {
    fill(screen, 0, 0, kScreenWidth, kTaskBarHeight, kColours.taskBar);
    if (state.startIcon)
      fill(screen, kStartIconX, kStartIconY, kStartIconX + kStartIconSize, kStartIconY + kStartIconSize,
           kColours.startIcon);
    if (!state.covered && !state.title.empty()) drawTitle(screen, state.title);
    const struct {
      bool shown;
      COLORREF colour;
    } indicators[] = {{state.backlight, kColours.backlight},
                      {state.vibration, kColours.vibration},
                      {state.call, kColours.call}};
    // Starts 4 pixels in from the right edge. The step is taken even for a hidden indicator, so
    // each indicator keeps its slot: backlight rightmost, then vibration, then call.
    int right = kScreenWidth - 4;
    for (const auto& indicator : indicators) {
      if (indicator.shown)
        fill(screen, right - kIndicatorSize, kIndicatorTop, right, kIndicatorTop + kIndicatorSize,
             indicator.colour);
      right -= kIndicatorStep;
    }
  }
  if (state.hourglass) {
    // Centres the 16×16 glyph; ' ' cells are skipped, so what is below shows through.
    const int left = (kScreenWidth - kHourglassSize) / 2;
    const int top = (kScreenHeight - kHourglassSize) / 2;
    for (int y = 0; y < kHourglassSize; ++y) {
      for (int x = 0; x < kHourglassSize; ++x) {
        const char c = kHourglass[y][x];
        if (c != ' ')
          (*screen)[static_cast<size_t>(top + y) * kScreenWidth + left + x] =
              vsCeCompositor_rgb565(c == '#' ? kColours.glass : kColours.sand);
      }
    }
  }
}
