// The toolkit fixture with what the widget tests share: characters from
// UTF-16 literals, a cleared screen, placing a component, counting the
// screen's colours, images and off-screens freed at the end, and
// recording one class's messages.
#pragma once

#include <map>
#include <string>

#include "port/kjava_gfx/jk_gfx_image.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "toolkit/drawing.h"
#include "toolkit/service.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace widget_test {

// Colours the screen keeps exactly.
inline constexpr uint32_t kPaper = 0xFFF8F8F8;
inline constexpr uint32_t kRed = 0xFFF80000;
inline constexpr uint32_t kBlue = 0xFF0000F8;
inline constexpr uint32_t kGreen = 0xFF00F800;
// White as the screen shows it.
inline constexpr uint32_t kWhite = 0xF8F8F8;

// The messages a recording slot saw: {component, code, first two arguments}.
inline std::vector<toolkit_test::Message> gSeen;
inline int32_t record(const JoeMessage* m) {
  gSeen.push_back({m->component, m->code, {m->args[0], m->args[1], 0, 0}});
  return 0;
}

}  // namespace widget_test

class WidgetFixture : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    widget_test::gSeen.clear();
    font_ = joeComponent_getDefaultFont();
  }
  void TearDown() override {
    for (const int32_t image : images_) JkImageDestroy(image);
    for (const int32_t surface : surfaces_) JkOffScreenDestroy(surface);
    ToolkitFixture::TearDown();
  }

  static const uint16_t* units(const std::u16string& text) {
    return reinterpret_cast<const uint16_t*>(text.data());
  }
  static int32_t length(const std::u16string& text) { return static_cast<int32_t>(text.size()); }
  int32_t width(const std::u16string& text) const {
    return joeFont_getCharsWidth(font_, units(text), length(text));
  }
  int32_t lineHeight() const { return joeFont_getHeight(font_); }

  // Fills the whole screen.
  void clear(uint32_t argb = widget_test::kPaper) {
    const int32_t g = screenContext();
    const int32_t all[4] = {0, 0, joeScreen_getWidth(), joeScreen_getHeight()};
    joeVideo_lock();
    joeGraphics_setClip(g, all);
    joeGraphics_setColor(g, argb);
    joeDraw_fillRect(g, all);
    joeVideo_unlock();
  }
  static void place(int32_t h, int32_t x, int32_t y, int32_t w, int32_t height) {
    joeComponent_setLocation(h, x, y);
    joeComponent_setSize(h, w, height);
  }
  // The screen's pixels in the rectangle, counted by colour.
  static std::map<uint32_t, int32_t> count(int32_t x, int32_t y, int32_t w, int32_t h) {
    std::map<uint32_t, int32_t> out;
    for (int32_t j = y; j < y + h; ++j)
      for (int32_t i = x; i < x + w; ++i) ++out[pixel(i, j)];
    return out;
  }
  // The columns of the rectangle holding a pixel of the colour: first and
  // last, {-1, -1} when none.
  static std::pair<int32_t, int32_t> columns(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    std::pair<int32_t, int32_t> out = {-1, -1};
    for (int32_t i = x; i < x + w; ++i)
      for (int32_t j = y; j < y + h; ++j)
        if (pixel(i, j) == rgb) {
          if (out.first == -1) out.first = i;
          out.second = i;
        }
    return out;
  }
  static std::vector<toolkit_test::Message> takeSeen() { return std::exchange(widget_test::gSeen, {}); }

  // A red image with a blue border.
  int32_t image(int32_t w, int32_t h) {
    std::vector<uint32_t> argb(static_cast<size_t>(w * h), widget_test::kRed);
    for (int32_t y = 0; y < h; ++y)
      for (int32_t x = 0; x < w; ++x)
        if (x == 0 || y == 0 || x == w - 1 || y == h - 1)
          argb[static_cast<size_t>(y * w + x)] = widget_test::kBlue;
    int32_t error = 0;
    const int32_t made = JkImageCreateFromARGB(argb.data(), w, h, 0, &error);
    EXPECT_EQ(error, 0);
    images_.push_back(made);
    return made;
  }
  int32_t surface(int32_t w, int32_t h) {
    surfaces_.push_back(JkOffScreenCreate(w, h));
    return surfaces_.back();
  }

  int32_t font_ = -1;

 private:
  std::vector<int32_t> images_;
  std::vector<int32_t> surfaces_;
};
