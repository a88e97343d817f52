// The implicit list: the checked row follows the cursor, select always
// tells Java, and its attribute setter knows no cancel label.
#include "toolkit/implicit_list.h"

#include "toolkit/tests/list_fixture.h"

namespace implicit_list_test {

using list_test::Checked;

// Fixture whose helper builds the same four-row implicit list for every test in this file.
class ImplicitListTest : public ListFixture {
 protected:
  // Returns a new implicit list with the rows Earth, Mars, Titan and Europa, and the caller
  // destroys it. The events posted while building it are drained here, so each test sees only what
  // its own steps post.
  int32_t make() {
    const int32_t list = joeImplicitList_create(1);
    append(list, {u"Earth", u"Mars", u"Titan", u"Europa"});
    takeEvents();
    return list;
  }
};

TEST_F(ImplicitListTest, TheCheckFollowsTheCursorAndSelectTellsJava) {
  const int32_t list = make();
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{0}) << "the first row came with the cursor";
  joeComponent_setActivateOnFocus(list, 1);
  joeComponent_setState(list, kJoeStateFocused);
  // With activate-on-focus set, focusing the list carries it straight into the active state, so
  // the keys that follow move the cursor instead of activating the list.
  ASSERT_EQ(joeComponent_getState(list), kJoeStateActive);
  EXPECT_EQ(key(list, kJoeKeyClicked, kJoeKeyDown), 1);
  EXPECT_EQ(key(list, kJoeKeyRepeated, kJoeKeyDown), 1);
  // A clicked down and a repeated down take the cursor from row 0 to row 2, and the single check
  // moves along with it.
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{2});
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{})) << "moving posts nothing";
  click(list, kJoeKeySelect);
  click(list, kJoeKeySelect);
  // Both selects post a check message even though row 2 is already checked. Read as row, new state
  // and old state, each one is {2, 1, 1}.
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{{2, 1, 1}, {2, 1, 1}}));
  // Checking another row moves the cursor there.
  joeItemList_setChecked(list, 3, 1, 1);
  EXPECT_EQ(joeListBox_getSelected(list), 3);
  // Unchecked under the cursor, select checks it: old state 0.
  joeItemList_setChecked(list, 3, 0, 1);
  click(list, kJoeKeySelect);
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{{3, 1, 0}}));
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{3});
  joeImplicitList_destroy(list);
}

TEST_F(ImplicitListTest, SelectLeavesTheActiveState) {
  const int32_t list = make();
  // The list starts below the active state, so this first select only activates it. The second
  // select, after the cursor moves to row 1, checks that row and also leaves the active state.
  click(list, kJoeKeySelect);
  ASSERT_EQ(joeComponent_getState(list), kJoeStateActive);
  click(list, kJoeKeyDown);
  click(list, kJoeKeySelect);
  EXPECT_EQ(joeComponent_getState(list), kJoeStateFocused);
  // Repaints are filtered out, so the expected list fixes only the order: activated, then value
  // changed, then deactivated.
  const auto events = takeEvents();
  std::vector<int32_t> codes;
  for (const auto& e : events) {
    if (e.code != kJoeEventRepaint) codes.push_back(e.code);
  }
  EXPECT_EQ(codes, (std::vector<int32_t>{kJoeEventActivated, kJoeEventValueChanged, kJoeEventDeactivated}));
  joeImplicitList_destroy(list);
}

TEST_F(ImplicitListTest, DeletingRowZeroUnderTheCursorChecksTheNewRowZero) {
  const int32_t list = make();
  ASSERT_EQ(joeListBox_getSelected(list), 0);
  joeItemList_delete(list, 0);
  EXPECT_EQ(joeListBox_getSelected(list), 0);
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{0});
  // Deleting the cursor's row further down checks the row before it.
  joeListBox_setSelected(list, 2);
  joeItemList_delete(list, 2);
  EXPECT_EQ(joeListBox_getSelected(list), 1);
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{1});
  // Checks that follow the cursor after a delete post no check message.
  EXPECT_EQ(takeChecked(), (std::vector<Checked>{}));
  joeImplicitList_destroy(list);
}

TEST_F(ImplicitListTest, AttributesAndSlots) {
  // This code and value are accepted. The two calls after it end the toolkit with error 3.
  joeImplicitList_setAttribute(0x0201, 1, 0xFF00F800);
  EXPECT_TOOLKIT_ERROR(joeImplicitList_setAttribute(0x0004, 2, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeImplicitList_setAttribute(0x0005, 0, 0), 3);
  // Each slot setter returns a fixed number, which the test pins at 164 and 168.
  EXPECT_EQ(joeImplicitList_setActiveKeySlot(&joeItemList_activeKey), 164u);
  EXPECT_EQ(joeImplicitList_setPointerSlot(&joeChoice_noPointer), 168u);
  const int32_t list = make();
  EXPECT_EQ(joeComponent_getKind(list), kJoeKindImplicitList);
  joeImplicitList_destroy(list);
}

}  // namespace implicit_list_test
