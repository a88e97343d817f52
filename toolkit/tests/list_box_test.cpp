// Selection lists: the cursor under inserts, deletes and keys, the frames
// per state and size, the soft keys of an active list, and seeded random
// sequences on the three widgets and a bare item list against a small
// model of rows, checks, cursor, state and events.
#include "toolkit/list_box.h"

#include <random>
#include <sstream>

#include "toolkit/tests/list_fixture.h"

namespace list_box_test {

// The paper painted under each list; frame pixels that show it mean no frame was drawn there.
constexpr uint32_t kPaper = 0xFFF8F8F8;
constexpr uint32_t kGreen = 0xFF00F800;  // kept exactly by the screen

class ListBoxTest : public ListFixture {
 protected:
  // Shuts down every module and starts them again with the given options. The test's event
  // listener is then set again so events keep being recorded. A failed start aborts only this
  // helper, but it still fails the test.
  static void restartWith(std::vector<const char*> options) {
    joeModules_finAll();
    ASSERT_EQ(joeModules_initAll(static_cast<int32_t>(options.size()), options.data(), &joeServiceTable_vm),
              0);
    joeEvent_setListener(&toolkit_test::recordEvent);
  }
  // Counts the pixels in columns x to x + w - 1 and rows y to y + h - 1 whose value equals rgb.
  // Callers pass 24-bit colours such as 0x00F800.
  static int32_t countColour(int32_t x, int32_t y, int32_t w, int32_t h, uint32_t rgb) {
    int32_t n = 0;
    for (int32_t j = y; j < y + h; ++j) {
      for (int32_t i = x; i < x + w; ++i) n += pixel(i, j) == rgb ? 1 : 0;
    }
    return n;
  }
};

// Each case builds a radio-button list of `rows` rows, puts the cursor on `cursor` and makes the
// list active with activate-on-focus. It then applies one op and checks the cursor, whether it
// still sits on the same row object, the key's answer and that the row under it is focused.
TEST_F(ListBoxTest, CursorFollowsInsertsDeletesAndKeys) {
  struct Case {
    const char* name;
    int32_t rows, cursor;
    char op;  // i insert, d delete, u up, n down
    int32_t index;
    int32_t want;
    bool sameRow;    // the cursor's row is the row it was on
    int32_t answer;  // of the key, with activate-on-focus set
  };
  // Worked cases: in "delete at", cursor 3 loses its row and moves to 2, a different row. In
  // "insert at", an insert at 2 pushes the cursor's own row to 3. At the ends of the list, up or
  // down leaves the cursor where it is and answers 0.
  const Case cases[] = {
      {"delete above", 5, 3, 'd', 1, 2, true, 0},
      {"delete at", 5, 3, 'd', 3, 2, false, 0},
      {"delete at row 0 of a longer list", 5, 0, 'd', 0, 0, false, 0},
      {"delete below", 5, 1, 'd', 3, 1, true, 0},
      {"delete the only row", 1, 0, 'd', 0, -1, false, 0},
      {"insert at", 5, 2, 'i', 2, 3, true, 0},
      {"insert before", 5, 2, 'i', 0, 3, true, 0},
      {"insert after", 5, 2, 'i', 3, 2, true, 0},
      {"up", 5, 2, 'u', 0, 1, false, 1},
      {"up on row 0", 5, 0, 'u', 0, 0, true, 0},
      {"down", 5, 2, 'n', 0, 3, false, 1},
      {"down on the last row", 5, 4, 'n', 0, 4, true, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t list = joeRadioButton_create(1);
    EXPECT_EQ(joeListBox_getSelected(list), -1);
    ASSERT_EQ(joeItemList_insert(list, 0), 0);
    EXPECT_EQ(joeListBox_getSelected(list), 0) << "the first row is selected";
    for (int32_t i = 1; i < c.rows; ++i) {
      ASSERT_EQ(joeItemList_insert(list, i), 0);
    }
    joeListBox_setSelected(list, c.cursor);
    // Keeps the cursor's row handle so that sameRow can tell a row that moved from a different row
    // that took its place.
    const int32_t row = joeItemList_itemAt(list, c.cursor);
    joeComponent_setActivateOnFocus(list, 1);
    joeComponent_setState(list, kJoeStateActive);
    int32_t answer = 0;
    if (c.op == 'i') {
      ASSERT_EQ(joeItemList_insert(list, c.index), 0);
    }
    if (c.op == 'd') joeItemList_delete(list, c.index);
    if (c.op == 'u') answer = key(list, kJoeKeyClicked, kJoeKeyUp);
    if (c.op == 'n') answer = key(list, kJoeKeyRepeated, kJoeKeyDown);
    EXPECT_EQ(joeListBox_getSelected(list), c.want);
    EXPECT_EQ(answer, c.answer);
    if (c.want >= 0) {
      // When the list is emptied (want -1) there is no row to compare, so these checks are
      // skipped.
      EXPECT_EQ(joeItemList_itemAt(list, c.want) == row, c.sameRow);
      EXPECT_EQ(joeComponent_getState(joeItemList_itemAt(list, c.want)), kJoeStateFocused);
    }
    // Without activate-on-focus a move answers 0.
    if (c.op == 'u' || c.op == 'n') {
      joeComponent_setActivateOnFocus(list, 0);
      // Puts the cursor back on its starting row, so the second key starts from the same place as
      // the first. It must land on the same row yet answer 0.
      joeListBox_setSelected(list, c.cursor);
      EXPECT_EQ(key(list, kJoeKeyClicked, c.op == 'u' ? kJoeKeyUp : kJoeKeyDown), 0);
      EXPECT_EQ(joeListBox_getSelected(list), c.want);
    }
    joeRadioButton_destroy(list);
  }
  // Drains everything the cases posted so it does not leak into later tests.
  takeEvents();
}

TEST_F(ListBoxTest, RowHeightAndRowsThatFit) {
  const int32_t list = joeCheckBox_create(1);
  const int32_t font = joeFont_getHeight(joeFont_getDefault());
  // Empty, a row is made for the measure and goes again.
  EXPECT_EQ(joeListBox_askRowHeight(list, 3), 3 + 7 + 3 * font);
  EXPECT_EQ(joeItemList_size(list), 0);
  EXPECT_EQ(joeListBox_getSelected(list), -1);
  // The height fits four rows of the measure plus 2 spare pixels, which is not enough for a fifth,
  // so rowsThatFit gives 4.
  place(list, 0, 0, 100, 3 + 7 + 4 * font + 2);
  EXPECT_EQ(joeListBox_rowsThatFit(list), 4);
  // A negative row count, and a cursor set on an empty list, both end the toolkit with error 3.
  EXPECT_TOOLKIT_ERROR(joeListBox_askRowHeight(list, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeListBox_setSelected(list, 0), 3);
  joeCheckBox_destroy(list);
  takeEvents();
}

// A list of width or height 4 draws its frames and nothing else; an empty
// one of 6 x 6 shows its background inside them.
TEST_F(ListBoxTest, SmallListsDrawOnlyTheirFrames) {
  struct Case {
    int32_t w, h;
    bool rows;
  };
  // Two lists with rows, 4 x 40 and 40 x 4, and an empty 6 x 6 list.
  for (const Case& c : {Case{4, 40, true}, Case{40, 4, true}, Case{6, 6, false}}) {
    SCOPED_TRACE(std::to_string(c.w) + " x " + std::to_string(c.h));
    const int32_t list = joeRadioButton_create(1);
    if (c.rows) append(list, {u"Nova", u"Vega", u"Orion", u"Lyra", u"Wolf"});
    joeComponent_setBackground(list, kGreen);
    paper(kPaper);
    place(list, 20, 20, c.w, c.h);
    paint(list);
    // State 1: no outer frame, the black inner one one pixel in.
    EXPECT_PIXEL(20, 20, 0xF8F8F8);
    EXPECT_PIXEL(21, 21, 0);
    EXPECT_PIXEL(20 + c.w - 2, 20 + c.h - 2, 0);
    // Green shows only in the empty list, filling the area inside both frames: (6 - 4) * (6 - 4) =
    // 4 pixels. With rows, no background pixel shows at all.
    EXPECT_EQ(countColour(0, 0, 240, 274, 0x00F800), c.rows ? 0 : (c.w - 4) * (c.h - 4));
    // The count covers the whole screen, so no other black may appear anywhere. The inner frame is
    // a (w - 2) by (h - 2) outline with its corners counted once; for 4 x 40 that is 2 * 2 + 2 *
    // 38 - 4 = 76.
    EXPECT_EQ(countColour(0, 0, 240, 274, 0), 2 * (c.w - 2) + 2 * (c.h - 2) - 4) << "the inner frame only";
    joeComponent_hide(list);
    joeRadioButton_destroy(list);
  }
  takeEvents();
}

TEST_F(ListBoxTest, FramesPerStateAndTheDojaDefaults) {
  struct Case {
    bool doja;
    int32_t state;
    uint32_t outer, inner;
  };
  // Without the style, a normal list has no outer frame, so the paper shows there, and a black
  // inner frame. Focused and active lists have a black outer frame and a grey inner one. With
  // style_doja, normal and disabled lists show the green background as the inner frame.
  const Case cases[] = {
      {false, kJoeStateNormal, 0xF8F8F8, 0x000000},  {false, kJoeStateFocused, 0x000000, 0x808080},
      {false, kJoeStateActive, 0x000000, 0x808080},  {true, kJoeStateNormal, 0x000000, 0x00F800},
      {true, kJoeStateDisabled, 0x000000, 0x00F800}, {true, kJoeStateFocused, 0x000000, 0x808080},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.doja) + " state " + std::to_string(c.state));
    // Every case restarts the modules, so a style set by an earlier case does not carry into the
    // next.
    restartWith(c.doja ? std::vector<const char*>{"style_doja"} : std::vector<const char*>{});
    const int32_t list = joeImplicitList_create(1);
    append(list, {u"Nova"});
    joeComponent_setBackground(list, kGreen);
    joeComponent_setState(list, c.state);
    paper(kPaper);
    place(list, 30, 40, 60, 30);
    paint(list);
    // (89, 69) is the last pixel of the 60 x 30 list at (30, 40). The inner frame sits one pixel
    // in, and the interior at (32, 42) shows the background.
    EXPECT_PIXEL(30, 40, c.outer);
    EXPECT_PIXEL(89, 69, c.outer);
    EXPECT_PIXEL(31, 41, c.inner);
    EXPECT_PIXEL(88, 68, c.inner);
    EXPECT_PIXEL(32, 42, 0x00F800);
    joeComponent_hide(list);
    joeImplicitList_destroy(list);
    takeEvents();
  }
}

// An active check-box group on a screen with two soft keys labels soft key
// 1 "End" and posts its scroll flags; with activate-on-focus it labels
// nothing.
TEST_F(ListBoxTest, ActiveGroupsLabelTheirSoftKey) {
  // The expected soft-key calls assume the screen reports 2 here.
  ASSERT_EQ(joeScreen_getInfoWord(), 2);
  const int32_t list = joeCheckBox_create(1);
  append(list, {u"Ore", u"Ice", u"Fuel"});
  place(list, 0, 0, 100, 80);
  joeListBox_setSelected(list, 1);
  joeComponent_setState(list, kJoeStateActive);
  startSoftkeyCalls();
  paint(list);
  // The calls come in a fixed order: post, reset, set label, then paint. The post's argument is 3
  // with the cursor on row 1.
  EXPECT_EQ(takeSoftkeyCalls(),
            (std::vector<std::string>{"JkSoftkeyPostOp4(3)", "JkSoftkeyResetLabels()",
                                      "JkSoftkeySetLabel(End, 3, 1)", "JkSoftkeyPaint()"}));
  joeListBox_setSelected(list, 0);
  joeComponent_setActivateOnFocus(list, 1);
  startSoftkeyCalls();
  paint(list);
  // With activate-on-focus, no labels are reset or set. The post's argument is 2 with the cursor
  // on row 0.
  EXPECT_EQ(takeSoftkeyCalls(), (std::vector<std::string>{"JkSoftkeyPostOp4(2)", "JkSoftkeyPaint()"}));
  // Not active: no soft-key calls at all.
  joeComponent_setActivateOnFocus(list, 0);
  joeComponent_setState(list, kJoeStateFocused);
  startSoftkeyCalls();
  paint(list);
  EXPECT_EQ(takeSoftkeyCalls(), std::vector<std::string>{});
  joeComponent_hide(list);
  joeCheckBox_destroy(list);
  takeEvents();
}

TEST_F(ListBoxTest, AttributesAndCancelLabels) {
  // The setter works on the style and labels passed to it, so the test reads its results from
  // these locals.
  JoeListStyle style;
  joeListBox_copyStyle(&style);
  JoeCancelLabels labels;
  joeListBox_initLabels(&labels, 0);
  EXPECT_EQ(labels.softkey, 1u);
  EXPECT_EQ(labels.pairs[0].length, 6);
  joeListBox_setAttribute(&style, &labels, 0x0A01, 3, 0);  // outer frame, rows 0 and 2: the background
  EXPECT_EQ(style.rows[0][0].kind, 3u);
  EXPECT_EQ(style.rows[1][0].kind, 1u);
  EXPECT_EQ(style.rows[2][0].kind, 3u);
  joeListBox_setAttribute(&style, &labels, 0xFF000403, 2, 0);  // arrows of row 1, top byte ignored
  EXPECT_EQ(style.rows[1][2].kind, 2u);
  // With code 4 and value 3, the soft key becomes 3, pair 2 takes length 6 and pair 0's text
  // becomes 0.
  joeListBox_setAttribute(&style, &labels, 4, 3, 0);
  EXPECT_EQ(labels.softkey, 3u);
  EXPECT_EQ(labels.pairs[2].length, 6);
  EXPECT_EQ(labels.pairs[0].text, 0u);
  // Both cancel setters answer -1 for these arguments.
  EXPECT_EQ(joeListBox_setCancelText(&labels, 0, 2), -1);
  EXPECT_EQ(joeListBox_setCancelSoftkey(&labels, 0), -1);
  const uint32_t bad[][2] = {{0x0001, 1}, {0x0203, 3}, {0x0201, 4}, {0x0301, 1},
                             {0x0104, 1}, {0x0006, 0}, {0x0005, 0}};
  // Each code and value pair is rejected, ending the toolkit with error 3.
  for (const auto& b : bad) {
    SCOPED_TRACE(b[0]);
    EXPECT_TOOLKIT_ERROR(joeListBox_setAttribute(&style, &labels, b[0], b[1], 5), 3);
  }
}

// The reference model of a widget or a bare item list.
struct Model {
  // bare is a plain item list, which has no cursor, state or keys. multiple allows several checked
  // rows at once (the check-box group). implicit makes the check follow the cursor.
  bool bare = false, multiple = false, implicit = false;
  // Read only by click. While it is above 0, a check-box group stays active after select until
  // soft key 1 is pressed.
  int32_t softkeys = 2;
  // One entry per row, 0 when the row is unchecked.
  std::vector<int32_t> checked;
  int32_t cursor = -1;
  int32_t state = kJoeStateNormal;
  // Activated and deactivated carry zeros. Value changed carries the row, the new state and the
  // old state.
  std::vector<std::array<int32_t, 4>> events;  // code, p1, p2, p3

  // The lowest checked row, or -1 when none is checked.
  int32_t first() const {
    for (size_t i = 0; i < checked.size(); ++i)
      if (checked[i] != 0) return static_cast<int32_t>(i);
    return -1;
  }
  // Checking a row to the state it already has does nothing. In a single list, checking clears
  // every other row first. In an implicit list, the cursor moves to the checked row, and the
  // recursion ends because setCursor then calls check on a row that is already set.
  void check(int32_t i, int32_t s) {
    if (checked[i] == s) return;
    if (s != 0 && !multiple) std::fill(checked.begin(), checked.end(), 0);
    checked[i] = s;
    if (implicit && s != 0) setCursor(i);
  }
  // In an implicit list, moving the cursor checks the new row. The equality guards here and in
  // check stop the two methods from calling each other forever.
  void setCursor(int32_t c) {
    if (c == cursor) return;
    cursor = c;
    if (implicit && c >= 0) check(c, 1);
  }
  // Only crossing the active threshold posts an event. This relies on the active and focused
  // constants being ordered the way the comparisons assume.
  void setState(int32_t s) {
    if (s == state) return;
    if (state < kJoeStateActive && s >= kJoeStateActive) events.push_back({kJoeEventActivated, 0, 0, 0});
    if (state >= kJoeStateActive && s < kJoeStateActive) events.push_back({kJoeEventDeactivated, 0, 0, 0});
    state = s;
  }
  // A row inserted at or above the cursor pushes the cursor down by one. The first row of an empty
  // list takes the cursor. A bare list only gains the row.
  void insert(int32_t i) {
    checked.insert(checked.begin() + i, 0);
    if (bare) return;
    if (cursor == -1 && i == 0) {
      setCursor(0);
    } else if (cursor >= i) {
      setCursor(cursor + 1);
    }
  }
  // Deleting at or above the cursor moves it up by one, unless it is on row 0. On row 0 it stays,
  // unless the list is now empty, in which case it becomes -1. Example: five rows, cursor 3,
  // delete 3 gives cursor 2.
  void erase(int32_t i) {
    checked.erase(checked.begin() + i);
    if (bare) return;
    const int32_t size = static_cast<int32_t>(checked.size());
    if (i <= cursor) {
      if (cursor > 0) {
        setCursor(cursor - 1);
      } else if (size == 0) {
        setCursor(-1);
      }
    }
    // setCursor was not called when the cursor stayed on 0, so an implicit list checks the row
    // that slid into place here.
    if (implicit && i == 0 && cursor == 0 && size > 0) check(0, 1);
  }
  // A list that is not active only reacts to select, which activates it. An active list moves the
  // cursor within its bounds on up and down.
  void click(int32_t code) {
    if (bare) return;
    const int32_t size = static_cast<int32_t>(checked.size());
    if (state < kJoeStateActive) {
      if (code == kJoeKeySelect) setState(kJoeStateActive);
      return;
    }
    if (code == kJoeKeyUp && cursor > 0) setCursor(cursor - 1);
    if (code == kJoeKeyDown && cursor >= 0 && cursor < size - 1) setCursor(cursor + 1);
    if (code == kJoeKeySelect) {
      if (cursor >= 0) {
        const int32_t was = checked[cursor];
        // An implicit list checks on every select and always posts. A single list posts only when
        // the row was unchecked. A check-box group toggles the row.
        if (implicit) {
          check(cursor, 1);
          events.push_back({kJoeEventValueChanged, cursor, 1, was});
        } else if (multiple || was == 0) {
          check(cursor, was == 0 ? 1 : 0);
          events.push_back({kJoeEventValueChanged, cursor, was == 0 ? 1 : 0, was});
        }
      }
      // Select leaves the active state for every list except a check-box group while soft keys
      // exist.
      if (!(multiple && !implicit && softkeys > 0)) setState(kJoeStateFocused);
    }
    // Soft key 1 deactivates any list while soft keys exist; soft keys 2 and 3 change nothing.
    if (code == kJoeKeySoft1 && softkeys > 0) setState(kJoeStateFocused);
  }
};

// The first field in which the list differs from the model, or "".
std::string differs(int32_t list, const Model& m, std::vector<std::array<int32_t, 4>>& events) {
  std::ostringstream out;
  const int32_t size = joeItemList_size(list);
  if (size != static_cast<int32_t>(m.checked.size())) {
    out << "size " << size << " want " << m.checked.size();
    return out.str();
  }
  for (int32_t i = 0; i < size; ++i) {
    if (joeItemList_isChecked(list, i) != m.checked[i])
      out << "checked[" << i << "] " << joeItemList_isChecked(list, i);
    if (joeListElement_getIndex(joeItemList_itemAt(list, i)) != i) out << "index of row " << i;
    if (!out.str().empty()) return out.str();
  }
  if (joeItemList_firstChecked(list) != m.first())
    out << "first checked " << joeItemList_firstChecked(list) << " want " << m.first();
  else if (!m.bare && joeListBox_getSelected(list) != m.cursor)
    out << "cursor " << joeListBox_getSelected(list) << " want " << m.cursor;
  else if (!m.bare && joeComponent_getState(list) != m.state)
    out << "state " << joeComponent_getState(list) << " want " << m.state;
  else if (events != m.events)
    out << "events: " << events.size() << " want " << m.events.size();
  return out.str();
}

// Each of the four kinds runs 300 seeded sequences of 60 random steps. After every step the list
// is compared with the model, and the seed, step and op are reported so a failure can be replayed.
TEST_F(ListBoxTest, RandomSequencesFollowTheModel) {
  enum Widget { kBare, kRadio, kCheck, kImplicit };
  const int32_t keys[] = {kJoeKeyUp, kJoeKeyDown, kJoeKeySelect, kJoeKeySoft1, kJoeKeySoft2, kJoeKeySoft3};
  for (const Widget widget : {kBare, kRadio, kCheck, kImplicit}) {
    for (uint32_t seed = 1; seed <= 300; ++seed) {
      std::mt19937 random(seed);
      Model m;
      m.bare = widget == kBare;
      m.multiple = widget == kCheck;
      m.implicit = widget == kImplicit;
      const int32_t list = widget == kBare    ? makeItemList(0)
                           : widget == kRadio ? joeRadioButton_create(1)
                           : widget == kCheck ? joeCheckBox_create(1)
                                              : joeImplicitList_create(1);
      takeEvents();
      std::vector<std::array<int32_t, 4>> seen;
      for (int32_t step = 0; step < 60; ++step) {
        const int32_t size = joeItemList_size(list);
        // Ops 0 and 1 insert, and an empty list always inserts so the other ops have a row. Op 2
        // deletes, 3 sets a row's text, 4 sets a check, 5 sets the fit policy, and 6 to 8 press a
        // key. Text and policy leave the model as it is, so they must change nothing the
        // comparison sees.
        const uint32_t op = random() % 9;
        if (op <= 1 || size == 0) {
          const int32_t at = static_cast<int32_t>(random() % (size + 1));
          ASSERT_EQ(joeItemList_insert(list, at), 0);
          m.insert(at);
        } else if (op == 2) {
          const int32_t at = static_cast<int32_t>(random() % size);
          joeItemList_delete(list, at);
          m.erase(at);
        } else if (op == 3) {
          setText(list, static_cast<int32_t>(random() % size), std::u16string(random() % 5, u'w'));
        } else if (op == 4) {
          const int32_t at = static_cast<int32_t>(random() % size);
          const int32_t s = static_cast<int32_t>(random() % 2);
          joeItemList_setChecked(list, at, s, 1);
          m.check(at, s);
        } else if (op == 5) {
          joeItemList_setFitPolicy(list, static_cast<int32_t>(random() % 3), 1);
        } else {
          const int32_t code = keys[random() % 6];
          // Bare lists receive no key, and the model's click returns at once for them.
          if (widget != kBare) click(list, code);
          m.click(code);
        }
        for (const auto& e : takeEvents()) {
          // seen builds up across the steps, just as the model's event list does, so the whole
          // history is compared each time.
          if (e.code != kJoeEventRepaint) seen.push_back({e.code, e.params[0], e.params[1], e.params[2]});
        }
        const std::string diff = differs(list, m, seen);
        ASSERT_EQ(diff, "") << "widget " << widget << " seed " << seed << " step " << step << " op " << op;
      }
      if (widget == kBare) destroyItemList(list);
      if (widget == kRadio) joeRadioButton_destroy(list);
      if (widget == kCheck) joeCheckBox_destroy(list);
      if (widget == kImplicit) joeImplicitList_destroy(list);
      takeEvents();
    }
  }
}

}  // namespace list_box_test

namespace list_box_test {

// With option "style_doja": a black outer frame and the background as the
// inner one in states 0 and 1, checked plain rows on silver.
TEST_F(ListBoxTest, DojaLooks) {
  // Starts the modules with style_doja before any list is made, so all three lists use it.
  restartWith({"style_doja"});
  paper(kPaper);
  const int32_t font = joeFont_getHeight(joeFont_getDefault());
  const int32_t implicit = joeImplicitList_create(1);
  const int32_t radio = joeRadioButton_create(1);
  const int32_t boxes = joeCheckBox_create(1);
  int32_t x = 4;
  for (const int32_t list : {implicit, radio, boxes}) {
    // The height is the row measure for four rows, so only four of the five rows fit. The lists
    // sit side by side, 74 pixels wide with 4-pixel gaps.
    place(list, x, 10, 74, 3 + 7 + 4 * font);
    append(list, {u"Deneb", u"Altair", u"Spica", u"Mira", u"Hadar"});
    // In the implicit list, checking row 2 also moves the cursor there.
    joeItemList_setChecked(list, 2, 1, 1);
    paint(list);
    x += 78;
  }
  shot("doja-defaults");
  for (const int32_t list : {implicit, radio, boxes}) {
    const int32_t lx = joeComponent_getX(list);
    // The outer corner is black, and one pixel in, the paper colour shows.
    EXPECT_PIXEL(lx, 10, 0x000000);
    EXPECT_PIXEL(lx + 1, 11, 0xF8F8F8);
  }
  // The implicit list's checked row (its cursor's) has the silver ground.
  const int32_t row = joeItemList_itemAt(implicit, 2);
  // Samples a pixel just inside the checked row's right edge, one pixel below its top.
  EXPECT_PIXEL(joeComponent_getX(row) + joeComponent_getWidth(row) - 2, joeComponent_getY(row) + 1, 0xC0C0C0);
  for (const int32_t list : {implicit, radio, boxes}) joeComponent_hide(list);
  joeImplicitList_destroy(implicit);
  joeRadioButton_destroy(radio);
  joeCheckBox_destroy(boxes);
  takeEvents();
}

}  // namespace list_box_test
