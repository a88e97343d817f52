// The pop-up list and its window: opening in two steps, the window placed
// to fit the screen, choosing and cancelling, the listener held while open,
// closing when hidden, changed or destroyed, and the closed box's pictures.
#include "toolkit/popup_list.h"

#include "toolkit/drawing.h"
#include "toolkit/event.h"
#include "toolkit/popup_window.h"
#include "toolkit/tests/list_fixture.h"

namespace popup_list_test {

struct Posted {
  int32_t code, p0, p1, p2;
  bool operator==(const Posted&) const = default;
};

constexpr uint32_t kInk = 0xFF000000;
constexpr uint32_t kPaperArgb = 0xFFF8F8F8;
constexpr uint32_t kWhite = 0xF8F8F8;

class PopupListTest : public ListFixture {
 protected:
  void TearDown() override {
    joeComponent_setInputMode(kJoeInputModeKeys);
    kjava_gfx_setFullScreen(0);
    ListFixture::TearDown();
  }
  static int32_t make(std::initializer_list<std::u16string> rows, int32_t x = 20, int32_t y = 40) {
    const int32_t popup = joePopupList_create(kJoeOwnerChoiceGroup);
    joeComponent_setForeground(popup, kInk);
    joeComponent_setBackground(popup, kPaperArgb);
    append(popup, rows);
    place(popup, x, y, 100, joeComponent_getPreferredHeight(popup));
    takeEvents();
    return popup;
  }
  // Focused, then select: the first step at once, the deferred one run as
  // the Java event thread runs it.
  void open(int32_t popup) {
    joeComponent_setState(popup, kJoeStateFocused);
    click(popup, kJoeKeySelect);
    ASSERT_EQ(joePopupList_isOpen(popup), 1);
    bool ran = false;
    for (const auto& e : takeEvents()) {
      if (e.code == kJoeEventCall && e.component == popup) {
        runDeferred(e);
        ran = true;
      }
    }
    ASSERT_TRUE(ran) << "the opening step was posted";
  }
  static std::vector<Posted> takePosted() {
    std::vector<Posted> out;
    for (const auto& e : takeEvents()) {
      if (e.code != kJoeEventRepaint) out.push_back({e.code, e.params[0], e.params[1], e.params[2]});
    }
    return out;
  }
  // Whether a repaint request of a bystander reaches the listener.
  static bool listenerGivenBack() {
    const int32_t other = makeItemList(0);
    takeEvents();
    joeEvent_postCode(other, kJoeEventRepaint);
    const bool reached = takeEvents().size() == 1;
    destroyItemList(other);
    return reached;
  }
};

const std::vector<Posted> kClosed = {
    {kJoeEventChanged, 0, 0, 0}, {kJoeEventDeactivated, 0, 0, 0}, {kJoeEventEditEnded, 0, 0, 0}};

TEST_F(PopupListTest, OpensChoosesAndCloses) {
  const int32_t popup = make({u"Delta", u"Swept", u"Straight"});
  const int32_t window = joePopupList_getWindow(popup);
  joeComponent_setState(popup, kJoeStateFocused);
  takeEvents();
  click(popup, kJoeKeySelect);
  const auto first = takeEvents();
  std::vector<int32_t> codes;
  for (const auto& e : first)
    if (e.code != kJoeEventRepaint) codes.push_back(e.code);
  EXPECT_EQ(codes, (std::vector<int32_t>{kJoeEventActivated, kJoeEventCall}));
  EXPECT_EQ(joeComponent_getState(window), kJoeStateActive);
  for (const auto& e : first)
    if (e.code == kJoeEventCall) runDeferred(e);
  EXPECT_EQ(joeListBox_getSelected(window), 0) << "nothing checked: row 0";
  EXPECT_EQ(listenerGivenBack(), false);
  click(popup, kJoeKeyDown);
  EXPECT_EQ(joeListBox_getSelected(window), 1);
  takeEvents();
  click(popup, kJoeKeySelect);
  std::vector<Posted> chosen = {{kJoeEventValueChanged, 1, 1, 0}};
  chosen.insert(chosen.end(), kClosed.begin(), kClosed.end());
  EXPECT_EQ(takePosted(), chosen);
  EXPECT_EQ(joePopupList_isOpen(popup), 0);
  EXPECT_EQ(joeComponent_getState(popup), kJoeStateFocused);
  EXPECT_EQ(checkedRows(popup), std::vector<int32_t>{1});
  EXPECT_EQ(listenerGivenBack(), true);
  // Open again on the checked row; choosing it again keeps it checked.
  open(popup);
  EXPECT_EQ(joeListBox_getSelected(window), 1);
  click(popup, kJoeKeySelect);
  chosen[0] = {kJoeEventValueChanged, 1, 1, 1};
  EXPECT_EQ(takePosted(), chosen);
  EXPECT_EQ(checkedRows(popup), std::vector<int32_t>{1});
  joePopupList_destroy(popup);
}

TEST_F(PopupListTest, TheCancelSoftKeyClosesWithoutAChoice) {
  const int32_t popup = make({u"Delta", u"Swept"});
  open(popup);
  click(popup, kJoeKeyDown);
  takeEvents();
  click(popup, kJoeKeySoft2);
  EXPECT_EQ(joePopupList_isOpen(popup), 1) << "soft key 2 is not the cancel key";
  click(popup, kJoeKeySoft1);
  EXPECT_EQ(takePosted(), kClosed);
  EXPECT_EQ(checkedRows(popup), std::vector<int32_t>{});
  joePopupList_destroy(popup);
}

// The window takes the box's place, moved left and up so it fits.
TEST_F(PopupListTest, TheWindowFitsTheScreen) {
  struct Case {
    int32_t x, y;
    int32_t wantX, wantY;  // -1: moved so its edge meets the screen's
  };
  const Case cases[] = {{20, 40, 20, 40}, {-5, -9, 0, 0}, {200, 260, -1, -1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "box at " << c.x << ", " << c.y);
    const int32_t popup = make({u"One", u"Two", u"Three", u"Four"}, c.x, c.y);
    open(popup);
    int32_t rect[4];
    joePopupList_getWindowRect(popup, rect);
    EXPECT_EQ(rect[2], 100);
    EXPECT_EQ(rect[3], joeComponent_getPreferredHeightFor(joePopupList_getWindow(popup), 100));
    EXPECT_EQ(rect[0], c.wantX == -1 ? 240 - rect[2] : c.wantX);
    EXPECT_EQ(rect[1], c.wantY == -1 ? 274 - rect[3] : c.wantY);
    joePopupList_destroy(popup);
  }
}

TEST_F(PopupListTest, WithoutRowsNothingIsHighlighted) {
  const int32_t popup = make({});
  open(popup);
  EXPECT_EQ(joeListBox_getSelected(joePopupList_getWindow(popup)), -1);
  takeEvents();
  click(popup, kJoeKeySelect);
  EXPECT_EQ(takePosted(), kClosed) << "select without a row closes without a choice";
  joePopupList_destroy(popup);
}

// A change of the rows while open closes the window.
TEST_F(PopupListTest, ARowInsertedOrChangedWhileOpenCloses) {
  const int32_t popup = make({u"Delta", u"Swept", u"Straight"});
  open(popup);
  ASSERT_EQ(joeItemList_insert(popup, 3), 0);
  EXPECT_EQ(joePopupList_isOpen(popup), 0);
  EXPECT_EQ(takePosted(), kClosed);
  setText(popup, 3, u"Forward");
  open(popup);
  joeItemList_delete(popup, 0);
  EXPECT_EQ(joePopupList_isOpen(popup), 0);
  // The window's cursor was reset: a row change after the close is safe.
  setText(popup, 0, u"Swept back");
  EXPECT_EQ(listenerGivenBack(), true);
  joePopupList_destroy(popup);
}

// While open the box's and window's repaint requests draw the window on
// the screen and never reach the listener; other events do.
TEST_F(PopupListTest, WhileOpenRepaintsAreDrawnNotPassedOn) {
  const int32_t popup = make({u"Delta", u"Swept", u"Straight"});
  open(popup);
  const int32_t window = joePopupList_getWindow(popup);
  paper(0xFFF80000);
  takeEvents();
  joeComponent_requestRepaint(window);
  EXPECT_EQ(takeEvents().size(), 0u);
  int32_t rect[4];
  joePopupList_getWindowRect(popup, rect);
  EXPECT_PIXEL(rect[0] + 1, rect[1] + 1, 0x808080) << "the active window's inner frame";
  EXPECT_PIXEL(rect[0] + rect[2] + 1, rect[1] + 1, 0xF80000) << "nothing beside it";
  paper(0xFFF80000);
  joeEvent_postCode(popup, kJoeEventRepaint);
  EXPECT_PIXEL(rect[0] + 1, rect[1] + 1, 0x808080) << "the box's own request draws the window";
  joeEvent_postCode(popup, kJoeEventChanged);
  EXPECT_EQ(takePosted(), (std::vector<Posted>{{kJoeEventChanged, 0, 0, 0}}));
  EXPECT_TOOLKIT_ERROR(joeEvent_takeListener(&toolkit_test::recordEvent), 5);
  joePopupList_destroy(popup);
}

// Hidden while open (the Form hidden, another screen shown), it closes as
// the cancel key closes it and gives the listener back.
TEST_F(PopupListTest, HiddenWhileOpenCloses) {
  const int32_t popup = make({u"Delta", u"Swept"});
  paint(popup);
  open(popup);
  takeEvents();
  joeComponent_hide(popup);
  EXPECT_EQ(joePopupList_isOpen(popup), 0);
  EXPECT_EQ(takePosted(), kClosed);
  EXPECT_EQ(listenerGivenBack(), true);
  joePopupList_destroy(popup);
}

// Destroyed while open: closed first; box, window and rows all unlinked
// (TearDown checks the component list).
TEST_F(PopupListTest, DestroyedWhileOpen) {
  const int32_t popup = make({u"Delta", u"Swept"});
  open(popup);
  joePopupList_destroy(popup);
  EXPECT_EQ(listenerGivenBack(), true);
  EXPECT_EQ(joeComponent_listHead(), kJoeNoHandle);
}

TEST_F(PopupListTest, PointerModePutsTheArrowLeft) {
  joeComponent_setInputMode(kJoeInputModePointer);
  const int32_t popup = make({u"Delta"});
  int32_t margins[4];
  joeComponent_getMargins(popup, margins);
  EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), (std::vector<int32_t>{3, 13, 3, 3}));
  joeItemList_setChecked(popup, 0, 1, 1);
  paper(kPaperArgb);
  paint(popup);
  EXPECT_PIXEL(20 + 3 + 1, 40 + 4, 0xC0C0C0) << "the glyph's first cell";
  EXPECT_PIXEL(20 + 3 + 1 + 8, 40 + 4, 0) << "its right edge";
  joeComponent_setInputMode(kJoeInputModeKeys);
  joeComponent_broadcastInputMode();
  joeComponent_getMargins(popup, margins);
  EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), (std::vector<int32_t>{3, 3, 13, 3}));
  joePopupList_destroy(popup);
}

// The closed box in states 0, 1 and 2: frames, the glyph and the checked
// row; then the open window over a page.
TEST_F(PopupListTest, Pictures) {
  paper(kPaperArgb);
  const int32_t boxes[3] = {make({u"Delta", u"Swept"}, 10, 10), make({u"Delta", u"Swept"}, 10, 40),
                            make({u"Delta", u"Swept"}, 10, 70)};
  for (int32_t state = 0; state < 3; ++state) {
    joeItemList_setChecked(boxes[state], 1, 1, 1);
    joeComponent_setState(boxes[state], state);
    paint(boxes[state]);
  }
  const int32_t h = joeComponent_getHeight(boxes[0]);
  // State 1: no outer frame, black inner one; state 2: black and grey.
  EXPECT_PIXEL(10, 40, kWhite);
  EXPECT_PIXEL(11, 41, 0);
  EXPECT_PIXEL(10, 70, 0);
  EXPECT_PIXEL(11, 71, 0x808080);
  EXPECT_PIXEL(10 + 99, 70 + h - 1, 0);
  // The glyph at (x + 3 + (100 - 6 - 10) + 1, y + 4).
  const int32_t gx = 10 + 3 + 84 + 1;
  for (const int32_t y : {10, 40, 70}) {
    EXPECT_PIXEL(gx, y + 4, 0xC0C0C0);
    EXPECT_PIXEL(gx + 1, y + 5, kWhite);
    EXPECT_PIXEL(gx + 2, y + 7, 0) << "the triangle's top row";
    EXPECT_PIXEL(gx + 4, y + 9, 0) << "its tip";
    EXPECT_PIXEL(gx + 3, y + 9, kWhite);
    EXPECT_PIXEL(gx, y + 12, 0) << "the bottom edge";
  }
  shot("popup-closed-states");
  for (const int32_t box : boxes) joePopupList_destroy(box);
  // The window open over a page of other items.
  paper(kPaperArgb);
  const int32_t label = make({u"Wing"}, 10, 10);
  joeItemList_setChecked(label, 0, 1, 1);
  paint(label);
  const int32_t popup = make({u"Delta", u"Swept", u"Straight"}, 10, 40);
  joeItemList_setChecked(popup, 2, 1, 1);
  paint(popup);
  open(popup);
  shot("popup-open");
  joePopupList_destroy(popup);
  joePopupList_destroy(label);
}

}  // namespace popup_list_test
