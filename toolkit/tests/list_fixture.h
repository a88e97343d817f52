// The list tests' common ground: rows with texts, the toolkit events a
// select posts (0x10008 only), the checked set, the classes' messages as a
// recording widget handler sees them, and a paper to paint on.
#pragma once

#include <string>
#include <vector>

#include "toolkit/check_box.h"
#include "toolkit/implicit_list.h"
#include "toolkit/item_list.h"
#include "toolkit/list_box.h"
#include "toolkit/list_element.h"
#include "toolkit/radio_button.h"
#include "toolkit/tests/toolkit_fixture.h"

namespace list_test {

// Messages from 27 up, as the widget handler of a bare item list saw them.
inline std::vector<toolkit_test::Message> gOwn;
inline int32_t recordingWidget(const JoeMessage* m) {
  if (m->code >= kJoeMsgClassFirst)
    gOwn.push_back({m->component, m->code, {m->args[0], m->args[1], m->args[2], 0}});
  return joeItemList_defaultHandler(m);
}
inline int32_t noPointer(const JoePointerRecord*) { return 0; }

// A select's event: index, new state, old state.
struct Checked {
  int32_t index, now, before;
  bool operator==(const Checked&) const = default;
};

}  // namespace list_test

class ListFixture : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    list_test::gOwn.clear();
  }

  static const uint16_t* units(const std::u16string& text) {
    return reinterpret_cast<const uint16_t*>(text.data());
  }
  static void setText(int32_t list, int32_t index, const std::u16string& text) {
    ASSERT_EQ(joeItemList_setItemText(list, index, units(text), static_cast<int32_t>(text.size())), 0);
  }
  // Appends rows with the texts.
  static void append(int32_t list, std::initializer_list<std::u16string> texts) {
    for (const auto& text : texts) {
      const int32_t at = joeItemList_size(list);
      ASSERT_EQ(joeItemList_insert(list, at), 0);
      setText(list, at, text);
    }
  }

  static int32_t makeItemList(int32_t multiple, int32_t itemKind = kJoeItemPlain) {
    const int32_t h = joeHandle_alloc(kJoeItemListBytes);
    auto* record = static_cast<JoeItemListRecord*>(joeHandle_lock(h));
    EXPECT_EQ(joeItemList_create(h, record, &list_test::recordingWidget, &joeItemList_keyFilter,
                                 &joeItemList_activeKey, &list_test::noPointer, 0x55, 0, multiple, itemKind),
              1);
    joeHandle_unlock(h);
    return h;
  }
  static void destroyItemList(int32_t h) {
    joeItemList_finalize(h);
    joeItemList_destroy(h);
    joeHandle_free(h);
  }

  static std::vector<int32_t> checkedRows(int32_t list) {
    std::vector<int32_t> out;
    for (int32_t i = 0; i < joeItemList_size(list); ++i) {
      if (joeItemList_isChecked(list, i) != 0) out.push_back(i);
    }
    return out;
  }
  // The position of every row that does not hold its own index.
  static std::string misnumbered(int32_t list) {
    std::string out;
    for (int32_t i = 0; i < joeItemList_size(list); ++i) {
      if (joeListElement_getIndex(joeItemList_itemAt(list, i)) != i) out += std::to_string(i) + " ";
    }
    return out;
  }
  // The 0x10008 events since the last call; the repaint requests go.
  static std::vector<list_test::Checked> takeChecked() {
    std::vector<list_test::Checked> out;
    for (const auto& e : takeEvents()) {
      if (e.code == kJoeEventValueChanged) out.push_back({e.params[0], e.params[1], e.params[2]});
    }
    return out;
  }

  // Fills the screen and gives a widget its bounds.
  void paper(uint32_t argb) {
    const int32_t g = screenContext();
    const int32_t all[4] = {0, 0, 240, 274};
    joeVideo_lock();
    joeGraphics_setColor(g, argb);
    joeDraw_fillRect(g, all);
    joeVideo_unlock();
  }
  // The screen pixel with its opacity bit: kOpaque for what was drawn, 0
  // where a glyph left a transparent pixel.
  static constexpr uint32_t kOpaque = 0x08000000;
  static uint32_t argbAt(int32_t x, int32_t y) {
    const JkSurface* screen = kjava_gfx_getVirtualScreenSurface();
    return kjava_gfx_toARGB(screen->pixels.get()[y * screen->width + x]);
  }
  static void place(int32_t h, int32_t x, int32_t y, int32_t w, int32_t height) {
    joeComponent_setSize(h, w, height);
    joeComponent_setLocation(h, x, y);
  }
};
