// List elements: sizes, the height cache, images of two kinds, the class
// record's setters, shortcuts and how a row is painted.
#include "toolkit/list_element.h"

#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "toolkit/drawing.h"
#include "toolkit/object.h"
#include "toolkit/tests/list_fixture.h"

namespace list_element_test {

using list_test::gOwn;
using toolkit_test::Message;

// The paper colour every painting test fills the screen with first, so pixels a row leaves
// untouched read as this value, without its alpha byte, through pixel().
constexpr uint32_t kPaper = 0xFFF8F8F8;

// Adds to the list fixture helpers for measuring text in the default font, reading an element's
// record, sampling the screen, drawing reference text and restarting the toolkit with options.
class ListElementTest : public ListFixture {
 protected:
  static int32_t font() { return joeFont_getDefault(); }
  static int32_t fontHeight() { return joeFont_getHeight(font()); }
  // Width in pixels of the text in the default font; the size tests build their expected preferred
  // widths from it, so they assume rows measure with that font.
  static int32_t width(const std::u16string& text) {
    return joeFont_getCharsWidth(font(), units(text), static_cast<int32_t>(text.size()));
  }
  // Each call locks and reads the record again, so a test sees the cache fields as the latest
  // message left them.
  static const JoeListElementRecord& record(int32_t h) {
    // The handle never moves: the record may be read after unlocking.
    const auto* r = static_cast<const JoeListElementRecord*>(joeHandle_lock(h));
    joeHandle_unlock(h);
    return *r;
  }
  // The screen's pixels of a colour in the rectangle.
  static int32_t count(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    // Counts exact matches over columns x to x+w-1 and rows y to y+h-1; tests use it both to
    // require some pixels of a colour and to require none.
    int32_t n = 0;
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) n += pixel(i, j) == rgb ? 1 : 0;
    }
    return n;
  }
  // The pixels of the rectangle, row by row.
  static std::vector<uint32_t> grab(int32_t x, int32_t y, int32_t w, int32_t h) {
    // Row-major order lets two grabs of the same rectangle be compared with ==, which is how a
    // painted row is matched against a reference drawing on fresh paper.
    std::vector<uint32_t> out;
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) out.push_back(pixel(i, j));
    }
    return out;
  }
  // The characters drawn black on the paper at (x, y), as the rows draw
  // them.
  void reference(const std::u16string& text, int32_t x, int32_t y) {
    // Draws under the video lock in opaque black with the default font, so a row's text matches
    // this pixel for pixel only when it uses the same font, colour and origin.
    const int32_t g = screenContext();
    joeVideo_lock();
    joeGraphics_setFont(g, font());
    joeGraphics_setColor(g, 0xFF000000);
    joeDraw_chars(g, units(text), static_cast<int32_t>(text.size()), x, y);
    joeVideo_unlock();
  }
  // Starts the toolkit again with the option list.
  static void restartWith(std::vector<const char*> options) {
    // Stops every module, then starts them again with the options passed as an argc/argv pair; the
    // recording listener is installed again after the start so events keep reaching the fixture.
    joeModules_finAll();
    ASSERT_EQ(joeModules_initAll(static_cast<int32_t>(options.size()), options.data(), &joeServiceTable_vm),
              0);
    joeEvent_setListener(&toolkit_test::recordEvent);
  }
};

TEST_F(ListElementTest, SizesOfTheRowKinds) {
  const int32_t h = fontHeight();
  const std::u16string text = u"Ore";
  // The numbered column is the widest "d." over the ten digits; for example if "8." were the
  // widest at 11 pixels and "Ore" 20, a numbered row would want 31.
  const int32_t w = width(text);
  int32_t column = 0;
  for (uint16_t d = '0'; d <= '9'; ++d) column = std::max(column, width(std::u16string{d, u'.'}));
  struct Case {
    int32_t kind;
    int32_t width, height;
  };
  // Plain rows want the text alone; check boxes and radio buttons add the indicator and a
  // one-pixel gap and are at least as high as the indicator; numbered rows add the digit column.
  const Case cases[] = {
      {kJoeItemPlain, w, h},
      {kJoeItemCheckBox, kJoeIndicatorWidth + 1 + w, std::max(h, kJoeIndicatorWidth)},
      {kJoeItemRadioButton, kJoeIndicatorWidth + 1 + w, std::max(h, kJoeIndicatorWidth)},
      {kJoeItemNumbered, column + w, h},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.kind);
    // The owner 7 is stored as given and read back by getOwner below.
    const int32_t row = joeListElement_create(7, c.kind);
    ASSERT_NE(row, kJoeNoHandle);
    ASSERT_EQ(joeListElement_setText(row, units(text), 3), 0);
    EXPECT_EQ(joeComponent_getPreferredWidth(row), c.width);
    EXPECT_EQ(joeComponent_getPreferredHeight(row), c.height);
    // At 1000 pixels the three letters fit on one line, so the height for a width equals the
    // preferred height.
    EXPECT_EQ(joeComponent_getPreferredHeightFor(row, 1000), c.height);
    EXPECT_EQ(joeComponent_getOwner(row), 7u);
    EXPECT_EQ(joeComponent_getKind(row), kJoeKindListElement);
    // Asked for a narrower width, the text wraps: three letters a line.
    if (c.kind == kJoeItemPlain) {
      // At width 1 no letter fits beside another, so each of the three takes at least one line: at
      // least three font heights.
      EXPECT_GE(joeComponent_getPreferredHeightFor(row, 1), 3 * h);
    }
    joeListElement_destroy(row);
  }
}

TEST_F(ListElementTest, APicturedCheckBoxIsAsHighAsItsPicture) {
  // Pictures 13 x 20: a short row grows to 20, the indicator column to 13.
  // Static, so their addresses fit a word.
  static uint32_t pixels[13 * 20];
  // Every pixel is one opaque colour; only the picture's 13 × 20 size matters to the checks.
  std::fill(std::begin(pixels), std::end(pixels), 0xFF00F800);
  const uint32_t word = vsWord_fromPointer(pixels);
  // The record holds the tag, two pixel words (both the same buffer here), then width 13 and
  // height 20.
  static uint32_t pictures[5];
  pictures[0] = kJoePictureRecordTag;
  pictures[1] = word;
  pictures[2] = word;
  pictures[3] = 13;
  pictures[4] = 20;
  // Group 7 is refused with a value of 0 in ClassRecordSetters but taken here with a picture
  // record's address; it is a class setting, so it reaches rows created afterwards.
  joeListElement_setClassParameter(7, vsWord_fromPointer(pictures), 0);
  const int32_t row = joeListElement_create(0, kJoeItemCheckBox);
  int32_t m[4];
  joeComponent_getMargins(row, m);
  // The second margin is the indicator column, widened from the indicator to the picture's 13.
  EXPECT_EQ(m[1], 13);
  EXPECT_EQ(joeComponent_getPreferredHeight(row), 20);
  // With no text there is nothing to wrap, so even at width 5 the picture's 20 sets the height.
  EXPECT_EQ(joeComponent_getPreferredHeightFor(row, 5), 20);
  joeListElement_destroy(row);
}

TEST_F(ListElementTest, HeightCacheIsClearedOnlyByContentChanges) {
  const int32_t row = joeListElement_create(0, kJoeItemPlain);
  ASSERT_EQ(joeListElement_setText(row, units(u"a b c d e f"), 11), 0);
  // Fills the cache for width 10; the height of six words at that width is kept to compare with a
  // one-letter text later.
  const int32_t narrow = joeComponent_getPreferredHeightFor(row, 10);
  EXPECT_EQ(record(row).cacheValid, 1);
  EXPECT_EQ(record(row).cacheWidth, 10);
  // Other messages keep it.
  const int32_t keeping[] = {kJoeMsgForeground,     kJoeMsgState,        kJoeMsgVisible,
                             kJoeMsgElementChecked, kJoeMsgElementIndex, kJoeMsgPreferredHeightFor};
  // After each message the cache is asked for again, so every message is judged against a cache
  // that was valid just before it; a height query for width 1 also leaves it valid, and only the
  // flag is checked, not the width it holds.
  for (const int32_t code : keeping) {
    joeComponent_send(row, code, 1, 0);
    EXPECT_EQ(record(row).cacheValid, 1) << "message " << code;
    joeComponent_getPreferredHeightFor(row, 10);
  }
  // Each of these clears it.
  const int32_t clearing[] = {kJoeMsgFont, kJoeMsgElementText, kJoeMsgElementImage, kJoeMsgElementSurface,
                              kJoeMsgElementFit};
  // Font messages carry the font handle in both arguments and the others carry -1; each is
  // preceded by a fresh query so the flag was 1 when the message arrived.
  for (const int32_t code : clearing) {
    joeComponent_getPreferredHeightFor(row, 10);
    joeComponent_send(row, code, code == kJoeMsgFont ? font() : -1, code == kJoeMsgFont ? font() : -1);
    EXPECT_EQ(record(row).cacheValid, 0) << "message " << code;
  }
  // A new text is measured anew.
  joeComponent_getPreferredHeightFor(row, 10);
  ASSERT_EQ(joeListElement_setText(row, units(u"a"), 1), 0);
  // "a" fits on one line at width 10, so its height is below the wrapped six-word height, which
  // shows the old value was not reused.
  EXPECT_LT(joeComponent_getPreferredHeightFor(row, 10), narrow);
  joeListElement_destroy(row);
}

TEST_F(ListElementTest, PreferredWidthForAHeightIsTheWidth) {
  const int32_t row = joeListElement_create(0, kJoeItemCheckBox);
  ASSERT_EQ(joeListElement_setText(row, units(u"Cargo hold"), 10), 0);
  const int32_t w = joeComponent_getPreferredWidth(row);
  // Guards the check below: if width and height were equal, a width-for-height that answered the
  // height would pass unnoticed.
  ASSERT_NE(w, joeComponent_getPreferredHeight(row));
  EXPECT_EQ(joeComponent_getPreferredWidthFor(row, 5), w);
  joeListElement_destroy(row);
}

TEST_F(ListElementTest, ImagesOfTwoKindsReplaceEachOther) {
  const int32_t list = makeItemList(0);
  append(list, {u"a"});
  const int32_t surface = JkOffScreenCreate(6, 4);
  const int32_t image = surface;  // any handle serves kind 0 until it is drawn
  joeItemList_setItemImage(list, 0, 0, image);
  // Clears the recorded messages so only those of the second call are compared.
  gOwn.clear();
  joeItemList_setItemImage(list, 0, 1, surface);
  // Setting a surface first drops the kind-0 image, with row 0, new handle -1 and the old image,
  // then sets the surface, with row 0, the surface and the old -1; the order of the two messages
  // is part of the check.
  const std::vector<Message> want = {{list, kJoeMsgListItemImage, {0, -1, image, 0}},
                                     {list, kJoeMsgListItemSurface, {0, surface, -1, 0}}};
  EXPECT_EQ(gOwn, want);
  EXPECT_EQ(joeItemList_getItemImage(list, 0, 0), kJoeNoHandle);
  EXPECT_EQ(joeItemList_getItemImage(list, 0, 1), surface);
  // The surface's size counts: 6 wide, one pixel of gap, the text.
  EXPECT_EQ(joeComponent_getPreferredWidth(joeItemList_itemAt(list, 0)), 6 + 1 + width(u"a"));
  // The surface is taken off the row before the list and the offscreen are destroyed.
  joeItemList_setItemImage(list, 0, 1, kJoeNoHandle);
  destroyItemList(list);
  JkOffScreenDestroy(surface);
}

TEST_F(ListElementTest, ClassRecordSetters) {
  struct Case {
    int32_t group;
    uint32_t value;
  };
  // The word setHandlerSlot returns is what every accepted setter of groups 2 to 6 must return
  // too; the active-key slot and group 1 answer fixed values instead.
  const uint32_t classWord = joeListElement_setHandlerSlot(0, &joeListElement_defaultHandler);
  EXPECT_EQ(joeListElement_setActiveKeySlot(&joeComponent_defaultActiveKey), 144u);
  // Group 1 with value 2 sets the focus style; its third argument is not read back here.
  EXPECT_EQ(joeListElement_setClassParameter(1, 2, 0), 152u);
  EXPECT_EQ(joeListElement_looks()->focusStyle, 2);
  for (const Case& c : {Case{2, 1}, Case{2, 2}, Case{2, 4}, Case{3, 6}, Case{4, 4}, Case{5, 6}, Case{6, 2}}) {
    EXPECT_EQ(joeListElement_setClassParameter(c.group, c.value, 0xFF00FF00), classWord) << c.group;
  }
  // After all seven settings the looks hold mode 2 and the colour passed as the third argument.
  EXPECT_EQ(joeListElement_looks()->checkedBackMode, 2);
  EXPECT_EQ(joeListElement_looks()->checkedBack, 0xFF00FF00u);
  // Each rejected pair raises toolkit error 3: some groups refuse particular values (group 2 takes
  // 1, 2 and 4 but not 3), and groups 7 with value 0 and 9 are refused outright.
  for (const Case& c :
       {Case{0, 1}, Case{1, 4}, Case{2, 3}, Case{3, 7}, Case{5, 4}, Case{6, 5}, Case{7, 0}, Case{9, 1}}) {
    SCOPED_TRACE(c.group);
    EXPECT_TOOLKIT_ERROR(joeListElement_setClassParameter(c.group, c.value, 0), 3);
  }
  // Slot 36 is out of range and a null handler is refused; kind 4 is not a row kind create
  // accepts.
  EXPECT_TOOLKIT_ERROR(joeListElement_setHandlerSlot(36, &joeListElement_defaultHandler), 3);
  EXPECT_TOOLKIT_ERROR(joeListElement_setHandlerSlot(3, nullptr), 3);
  EXPECT_TOOLKIT_ERROR(joeListElement_create(0, 4), 3);
}

// Row 9 of a numbered list shows "0."; a list longer than the limit
// shows none unless shortcuts are always shown (option "style_doja", with
// its limit of 9).
TEST_F(ListElementTest, Shortcuts) {
  struct Case {
    bool doja;
    int32_t rows;
    int32_t index;
    const char16_t* shown;  // null: no shortcut
  };
  // Without the option a 10-row list shows "1." to "9." and then "0." on row 9, and 11 rows show
  // none; with it the limit is 9, so 11 rows still show "1." to "9." but row 9 shows nothing, and
  // a 9-row list's last row shows "9.".
  const Case cases[] = {
      {false, 10, 0, u"1."}, {false, 10, 8, u"9."}, {false, 10, 9, u"0."},   {false, 11, 0, nullptr},
      {true, 11, 0, u"1."},  {true, 11, 8, u"9."},  {true, 9, 9 - 1, u"9."}, {true, 11, 9, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.doja) + " " + std::to_string(c.rows) + " " + std::to_string(c.index));
    // Every case restarts, with or without the option, so each one starts from its own option set.
    restartWith(c.doja ? std::vector<const char*>{"style_doja"} : std::vector<const char*>{});
    const int32_t list = makeItemList(0, kJoeItemNumbered);
    for (int32_t i = 0; i < c.rows; ++i) {
      // Rows get no text, so the only ink in the left 30 pixels can be the shortcut.
      ASSERT_EQ(joeItemList_insert(list, i), 0);
    }
    const int32_t row = joeItemList_itemAt(list, c.index);
    paper(kPaper);
    place(row, 20, 30, 100, fontHeight());
    paint(row);
    // The row is painted, its left 30 pixels kept, then the same strip is drawn again on fresh
    // paper with only the expected shortcut; with none expected the row's strip must equal bare
    // paper.
    const std::vector<uint32_t> drawn = grab(20, 30, 30, fontHeight());
    paper(kPaper);
    if (c.shown != nullptr) reference(c.shown, 20, 30);
    EXPECT_EQ(drawn, grab(20, 30, 30, fontHeight()));
    // The row is hidden before its list is destroyed.
    joeComponent_hide(row);
    destroyItemList(list);
  }
}

TEST_F(ListElementTest, DisabledAndHighlightedRows) {
  const int32_t list = makeItemList(0, kJoeItemPlain);
  append(list, {u"Ice", u"Ice"});
  const int32_t row = joeItemList_itemAt(list, 0);
  paper(kPaper);
  place(row, 10, 10, 60, fontHeight());
  joeComponent_setState(row, kJoeStateDisabled);
  paint(row);
  // Disabled rows draw their text in the grey and never in black.
  EXPECT_GT(count(10, 10, 60, fontHeight(), 0xD8D8D8), 10) << "the text in 0xDFDFDF";
  EXPECT_EQ(count(10, 10, 60, fontHeight(), 0), 0);
  // Under the cursor of a list that is not active: no frame.
  joeComponent_setState(row, kJoeStateFocused);
  paper(kPaper);
  paint(row);
  const std::vector<uint32_t> plain = grab(10, 10, 60, fontHeight());
  joeComponent_setState(list, kJoeStateActive);
  paper(kPaper);
  paint(row);
  // Active: the dotted frame round the row, in the text colour.
  EXPECT_EQ(pixel(10, 10), 0u);
  EXPECT_EQ(pixel(11, 10), 0xF8F8F8u);
  EXPECT_EQ(pixel(12, 10), 0u);
  EXPECT_EQ(pixel(10 + 59, 11), 0u);
  EXPECT_EQ(pixel(11, 10 + fontHeight() - 1), 0u);
  EXPECT_NE(grab(10, 10, 60, fontHeight()), plain);
  joeComponent_hide(row);
  destroyItemList(list);
}

}  // namespace list_element_test

namespace list_element_test {

// Numbered lists of 10 rows (shortcuts "1." to "0.") and 11 rows (none).
TEST_F(ListElementTest, NumberedListsLook) {
  paper(kPaper);
  const int32_t g = screenContext();
  int32_t lists[2];
  // Two numbered lists are built, list k having 10 + k rows with texts "Sector A" onward.
  for (int32_t k = 0; k < 2; ++k) {
    lists[k] = makeItemList(0, kJoeItemNumbered);
    for (int32_t i = 0; i < 10 + k; ++i) {
      ASSERT_EQ(joeItemList_insert(lists[k], i), 0);
      setText(lists[k], i, u"Sector " + std::u16string(1, static_cast<char16_t>(u'A' + i)));
    }
    // The lists sit side by side, at x=4 and x=124, each 110 × 200, so each can be sampled alone.
    const JoeRect area = {4 + 120 * k, 4, 110, 200};
    joeItemList_layout(lists[k], &area);
    joeVideo_lock();
    joeItemList_paintItems(lists[k], g, &area);
    joeVideo_unlock();
  }
  shot("numbered-lists");
  // Row 9 of the ten: "0." where the eleven show nothing before the text.
  const int32_t row9 = 4 + 9 * fontHeight();
  const int32_t column = width(u"0.");
  const std::vector<uint32_t> ten = grab(4, row9, column, fontHeight());
  // No black in the 11-row list's first "0."-width of pixels also shows its text still starts
  // after the digit column when no shortcut is drawn.
  EXPECT_EQ(count(124, 4, column, 11 * fontHeight(), 0), 0) << "no shortcuts in a list of 11";
  paper(kPaper);
  reference(u"0.", 4, row9);
  EXPECT_EQ(ten, grab(4, row9, column, fontHeight()));
  for (const int32_t list : lists) destroyItemList(list);
}

}  // namespace list_element_test
