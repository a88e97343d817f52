// The radio-button and check-box groups: select, the cancel soft key, the
// class records' setters, and how the groups look in each state.
#include "toolkit/radio_button.h"

#include "port/kjava_gfx/jk_gfx_image.h"
#include "toolkit/check_box.h"
#include "toolkit/drawing.h"
#include "toolkit/tests/list_fixture.h"

namespace radio_button_test {

using list_test::Checked;

constexpr uint32_t kPaper = 0xFFF8F8F8;

class GroupTest : public ListFixture {
 protected:
  void TearDown() override {
    if (image_ != kJoeNoHandle) JkImageDestroy(image_);
    ListFixture::TearDown();
  }
  // A 12 x 12 icon: a blue square with a red diagonal.
  int32_t icon() {
    if (image_ == kJoeNoHandle) {
      uint32_t argb[12 * 12];
      for (int32_t i = 0; i < 144; ++i) argb[i] = i / 12 == i % 12 ? 0xFFF80000 : 0xFF0000F8;
      int32_t error = 0;
      image_ = JkImageCreateFromARGB(argb, 12, 12, 0, &error);
    }
    return image_;
  }
  // Six rows: row 1 with an icon, row 2 wrapping over three lines, row 3
  // cut at the edge on one line, row 4 disabled; row 3 checked (the
  // implicit list's check follows its cursor), the cursor on row 1 with row
  // 0 scrolled above and row 5 below, so both arrows show.
  void fill(int32_t list) {
    append(list, {u"Nova", u"Vega", u"Orion-wide-orbit-cargo-run", u"Lyra long haul beyond the rim", u"Wolf",
                  u"Rigel"});
    joeItemList_setItemImage(list, 1, 0, icon());
    // The row's own policy; its text again lays the list out.
    joeListElement_setFitPolicy(joeItemList_itemAt(list, 3), kJoeFitOneLine, 1);
    setText(list, 3, u"Lyra long haul beyond the rim");
    joeComponent_setState(joeItemList_itemAt(list, 4), kJoeStateDisabled);
    joeItemList_setChecked(list, 3, 1, 1);
    joeListBox_setSelected(list, 5);
    joeListBox_setSelected(list, 1);
  }
  int32_t image_ = kJoeNoHandle;
};

TEST_F(GroupTest, SelectOnACheckedRadioRowPostsNothingAndLeaves) {
  const int32_t list = joeRadioButton_create(1);
  append(list, {u"Nova", u"Vega", u"Orion"});
  joeItemList_setChecked(list, 1, 1, 1);
  click(list, kJoeKeySelect);
  EXPECT_EQ(joeComponent_getState(list), kJoeStateActive);
  click(list, kJoeKeyDown);
  click(list, kJoeKeySelect);
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{}));
  EXPECT_EQ(joeComponent_getState(list), kJoeStateFocused);
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{1});
  // On an unchecked row: checked, one event, the old row unchecked.
  click(list, kJoeKeySelect);
  click(list, kJoeKeyDown);
  click(list, kJoeKeySelect);
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{{2, 1, 0}}));
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{2});
  // "Cancel" (soft key 1) leaves with nothing changed.
  click(list, kJoeKeySelect);
  click(list, kJoeKeyUp);
  click(list, kJoeKeySoft1);
  EXPECT_EQ(joeComponent_getState(list), kJoeStateFocused);
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{2});
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{}));
  joeRadioButton_destroy(list);
}

TEST_F(GroupTest, CheckBoxesStayActiveUntilEndWhereThereAreSoftKeys) {
  const int32_t list = joeCheckBox_create(1);
  append(list, {u"Ore", u"Ice", u"Fuel"});
  click(list, kJoeKeySelect);
  click(list, kJoeKeySelect);
  click(list, kJoeKeySelect);
  click(list, kJoeKeyDown);
  click(list, kJoeKeySelect);
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{{0, 1, 0}, {0, 0, 1}, {1, 1, 0}}));
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{1});
  click(list, kJoeKeySoft2);
  EXPECT_EQ(joeComponent_getState(list), kJoeStateActive);
  click(list, kJoeKeySoft1);
  EXPECT_EQ(joeComponent_getState(list), kJoeStateFocused);
  // Without soft keys select leaves at once.
  ASSERT_EQ(kjava_gfx_setFullScreen(1), 1);
  ASSERT_EQ(joeScreen_refreshContext(), 0);
  ASSERT_EQ(joeScreen_getInfoWord(), 0);
  click(list, kJoeKeySelect);
  click(list, kJoeKeySelect);
  EXPECT_EQ(joeComponent_getState(list), kJoeStateFocused);
  EXPECT_EQ(checkedRows(list), (std::vector<int32_t>{}));
  joeCheckBox_destroy(list);
  kjava_gfx_setFullScreen(0);
}

std::vector<toolkit_test::Message> gCreated;
int32_t recordCreated(const JoeMessage* m) {
  gCreated.push_back({m->component, m->code, {m->args[0], 0, 0, 0}});
  return 0;
}

TEST_F(GroupTest, ClassRecordSetters) {
  const uint32_t record = joeRadioButton_setHandlerSlot(kJoeMsgListCreated, &recordCreated);
  EXPECT_NE(record, joeCheckBox_setHandlerSlot(kJoeMsgListCreated, &recordCreated));
  EXPECT_EQ(joeCheckBox_setKeyFilterSlot(&joeItemList_keyFilter), 164u);
  EXPECT_EQ(joeRadioButton_setActiveKeySlot(&joeItemList_activeKey), 168u);
  EXPECT_EQ(joeRadioButton_setPointerSlot(&joeChoice_noPointer), 172u);
  const int32_t radio = joeRadioButton_create(0x42);
  const int32_t box = joeCheckBox_create(0x43);
  EXPECT_EQ(gCreated,
            (std::vector<toolkit_test::Message>{{radio, 39, {0x42, 0, 0, 0}}, {box, 39, {0x43, 0, 0, 0}}}));
  EXPECT_EQ(joeComponent_getKind(radio), kJoeKindRadioButton);
  EXPECT_EQ(joeComponent_getKind(box), kJoeKindCheckBox);
  EXPECT_TOOLKIT_ERROR(joeRadioButton_destroy(box), 4);
  EXPECT_TOOLKIT_ERROR(joeRadioButton_setHandlerSlot(41, &recordCreated), 3);
  EXPECT_TOOLKIT_ERROR(joeCheckBox_setKeyFilterSlot(nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeCheckBox_setAttribute(0x0004, 4, 0), 3);
  joeCheckBox_setAttribute(0x0004, 2, 0);  // "End" moves to soft key 2
  click(box, kJoeKeySelect);
  click(box, kJoeKeySoft1);
  EXPECT_EQ(joeComponent_getState(box), kJoeStateActive);
  click(box, kJoeKeySoft2);
  EXPECT_EQ(joeComponent_getState(box), kJoeStateFocused);
  joeRadioButton_destroy(radio);
  joeCheckBox_destroy(box);
  takeEvents();
}

// Each group in states 1, 2 and 3, side by side.
TEST_F(GroupTest, Looks) {
  struct Case {
    const char* shot;
    int32_t (*create)(uint32_t);
    void (*destroy)(int32_t);
  };
  const Case cases[] = {
      {"radio-button-states", &joeRadioButton_create, &joeRadioButton_destroy},
      {"check-box-states", &joeCheckBox_create, &joeCheckBox_destroy},
      {"implicit-list-states", &joeImplicitList_create, &joeImplicitList_destroy},
  };
  const int32_t font = joeFont_getHeight(joeFont_getDefault());
  const int32_t h = 3 + 7 + 6 * font;
  constexpr uint32_t kInk = kOpaque | 0x000000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shot);
    paper(kPaper);
    int32_t lists[3];
    for (int32_t i = 0; i < 3; ++i) {
      lists[i] = c.create(1);
      place(lists[i], 2 + 80 * i, 10, 76, h);
      fill(lists[i]);
      joeComponent_setState(lists[i], kJoeStateNormal + i);
      paint(lists[i]);
    }
    shot(c.shot);
    for (int32_t i = 0; i < 3; ++i) {
      const int32_t x = 2 + 80 * i, y = 10;
      // Frames: no outer frame in state 1, black in 2 and 3; the inner one
      // black in 1, grey in 2 and 3.
      EXPECT_PIXEL(x, y, i == 0 ? 0xF8F8F8 : 0x000000);
      EXPECT_PIXEL(x + 1, y + 1, i == 0 ? 0x000000 : 0x808080);
      // Both arrows in the bottom margin: the down arrow's top row at
      // (cx + 1, cy + ch + 1), the up arrow's point at (cx + 9, same row);
      // their empty pixels are transparent.
      const int32_t cx = x + 3, below = y + h - 7 + 1;
      for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(argbAt(cx + 1 + k, below), kInk) << "list " << i << " " << k;
      EXPECT_EQ(argbAt(cx + 2, below + 2), 0u);
      EXPECT_EQ(argbAt(cx + 3, below + 2), kInk);
      EXPECT_EQ(argbAt(cx + 7, below), 0u);
      EXPECT_EQ(argbAt(cx + 9, below), kInk);
      for (int32_t k = 0; k < 5; ++k) EXPECT_EQ(argbAt(cx + 7 + k, below + 2), kInk) << k;
    }
    // The checked row 3: its indicator one pixel inside the left margin.
    const int32_t row3 = joeItemList_itemAt(lists[0], 3);
    const int32_t rx = joeComponent_getX(row3), ry = joeComponent_getY(row3);
    EXPECT_LE(ry + font, 10 + 3 + 6 * font) << "row 3 is in view";
    if (c.create == &joeCheckBox_create) {
      EXPECT_PIXEL(rx + 1 + 6, ry + 1 + 2, 0x000000);  // the tick
      EXPECT_PIXEL(rx + 1 + 8, ry + 1, 0xC0C0C0);
      EXPECT_PIXEL(rx + 1 + 1, ry + 1 + 2, 0xF8F8F8);
    }
    if (c.create == &joeRadioButton_create) {
      EXPECT_PIXEL(rx + 1 + 4, ry + 1 + 4, 0x000000);  // the dot
      EXPECT_PIXEL(rx + 1 + 3, ry + 1, 0x808080);
      EXPECT_EQ(argbAt(rx + 1, ry + 1), 0u);  // a corner outside the circle
    }
    // The cursor's row of the active list: the dotted frame, black, round
    // its content.
    const int32_t cursor = joeItemList_itemAt(lists[2], 1);
    int32_t m[4];
    joeComponent_getMargins(cursor, m);
    const int32_t fx = joeComponent_getX(cursor) + m[1], fy = joeComponent_getY(cursor);
    EXPECT_EQ(fy, 10 + 3);
    // (Its top left is the icon's: the dots continue past it.)
    EXPECT_PIXEL(fx, fy, 0x000000);
    EXPECT_PIXEL(fx + 20, fy, 0x000000);
    EXPECT_PIXEL(fx + 21, fy, 0xF8F8F8);
    EXPECT_PIXEL(fx + 22, fy, 0x000000);
    for (const int32_t list : lists) {
      joeComponent_hide(list);
      c.destroy(list);
    }
    takeEvents();
  }
}

TEST_F(GroupTest, InputModeOneMirrorsTheRows) {
  joeComponent_setInputMode(1);
  paper(kPaper);
  const int32_t list = joeCheckBox_create(1);
  place(list, 20, 20, 200, 80);
  append(list, {u"Ore", u"Ice", u"Fuel wrapped over the end of the row"});
  joeItemList_setChecked(list, 1, 1, 1);
  joeComponent_setState(list, kJoeStateActive);
  paint(list);
  shot("check-box-input-mode-1");
  // The indicator sits at the right, inside the right margin.
  const int32_t row1 = joeItemList_itemAt(list, 1);
  const int32_t right = joeComponent_getX(row1) + joeComponent_getWidth(row1) - kJoeIndicatorWidth;
  EXPECT_PIXEL(right + 1 + 6, joeComponent_getY(row1) + 1 + 2, 0x000000);
  joeComponent_hide(list);
  joeCheckBox_destroy(list);
  takeEvents();
  joeComponent_setInputMode(0);
}

}  // namespace radio_button_test
