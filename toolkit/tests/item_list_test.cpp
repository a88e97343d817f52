// Item lists: inserting and deleting rows, the check model in single and
// multiple lists, numbering, layout and scrolling.
#include "toolkit/item_list.h"

#include "toolkit/tests/list_fixture.h"

namespace item_list_test {

using list_test::gOwn;
using toolkit_test::Message;

// Adds nothing of its own; the list helpers and the message record come from ListFixture.
class ItemListTest : public ListFixture {};

// One operation on a list: insert, delete or set checked.
struct Op {
  // 'i' inserts an empty row at index, 'd' deletes the row at index, and 'c' sets that row's check
  // to state. Only 'c' reads state.
  char what;  // 'i', 'd', 'c'
  int32_t index;
  int32_t state;
};

// Each case builds a list of `rows` empty rows and applies its ops in turn. It then compares the
// first checked row, every checked row and the ordered check messages with the expected ones.
TEST_F(ItemListTest, ChecksAndRowsFollowTheModel) {
  struct Case {
    const char* name;
    int32_t multiple;
    int32_t rows;
    std::vector<Op> ops;
    int32_t firstChecked;
    std::vector<int32_t> checked;
    std::vector<Message> changes;  // the item check messages (33), in order
  };
  // Messages are recorded with the real handle. The loop below overwrites it with 0, so the
  // expected messages can be written before any list exists.
  const int32_t L = 0;  // stands for the list's handle in the messages
  // The message fields read as row, new state and old state. In "single: checking 3 unchecks 1
  // first", two ops give three messages: {1,1,0}, then {1,0,1} for the uncheck, then {3,1,0}. Rows
  // shifted by an insert or delete, and a repeated check of a checked row, post nothing.
  const Case cases[] = {
      {"insert at size appends", 0, 2, {{'c', 1, 1}, {'i', 2, 0}}, 1, {1}, {{L, 33, {1, 1, 0, 0}}}},
      {"insert before the checked row moves it",
       0,
       3,
       {{'c', 1, 1}, {'i', 0, 0}},
       2,
       {2},
       {{L, 33, {1, 1, 0, 0}}}},
      {"single: checking 3 unchecks 1 first",
       0,
       5,
       {{'c', 1, 1}, {'c', 3, 1}},
       3,
       {3},
       {{L, 33, {1, 1, 0, 0}}, {L, 33, {1, 0, 1, 0}}, {L, 33, {3, 1, 0, 0}}}},
      {"multiple: unchecking 1 leaves 4, deleting 0 makes it 3",
       1,
       6,
       {{'c', 4, 1}, {'c', 1, 1}, {'c', 1, 0}, {'d', 0, 0}},
       3,
       {3},
       {{L, 33, {4, 1, 0, 0}}, {L, 33, {1, 1, 0, 0}}, {L, 33, {1, 0, 1, 0}}}},
      {"multiple: first checked is the lowest",
       1,
       6,
       {{'c', 4, 1}, {'c', 2, 1}, {'c', 5, 1}},
       2,
       {2, 4, 5},
       {{L, 33, {4, 1, 0, 0}}, {L, 33, {2, 1, 0, 0}}, {L, 33, {5, 1, 0, 0}}}},
      {"multiple: deleting the first checked finds the next",
       1,
       6,
       {{'c', 4, 1}, {'c', 2, 1}, {'d', 2, 0}},
       3,
       {3},
       {{L, 33, {4, 1, 0, 0}}, {L, 33, {2, 1, 0, 0}}}},
      {"single: deleting the checked row leaves none",
       0,
       4,
       {{'c', 2, 1}, {'d', 2, 0}},
       -1,
       {},
       {{L, 33, {2, 1, 0, 0}}}},
      {"single: deleting a row above the checked one",
       0,
       4,
       {{'c', 2, 1}, {'d', 1, 0}},
       1,
       {1},
       {{L, 33, {2, 1, 0, 0}}}},
      {"checking a checked row changes nothing",
       0,
       3,
       {{'c', 2, 1}, {'c', 2, 1}},
       2,
       {2},
       {{L, 33, {2, 1, 0, 0}}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t list = makeItemList(c.multiple);
    for (int32_t i = 0; i < c.rows; ++i) {
      ASSERT_EQ(joeItemList_insert(list, i), 0);
    }
    // Clears the record after the setup inserts, so only the messages posted by the ops are
    // compared.
    gOwn.clear();
    for (const Op& op : c.ops) {
      if (op.what == 'i') {
        ASSERT_EQ(joeItemList_insert(list, op.index), 0);
      }
      if (op.what == 'd') joeItemList_delete(list, op.index);
      if (op.what == 'c') joeItemList_setChecked(list, op.index, op.state, 1);
      // After every op, each row's stored index must equal its position; misnumbered returns ""
      // when they all do.
      EXPECT_EQ(misnumbered(list), "") << "after " << op.what << " " << op.index;
    }
    EXPECT_EQ(joeItemList_firstChecked(list), c.firstChecked);
    EXPECT_EQ(checkedRows(list), c.checked);
    std::vector<Message> changes;
    // m is a copy, so setting its handle to L leaves gOwn untouched.
    for (Message m : gOwn) {
      if (m.code != kJoeMsgListItemChecked) continue;
      m.component = L;
      changes.push_back(m);
    }
    EXPECT_EQ(changes, c.changes);
    destroyItemList(list);
  }
}

TEST_F(ItemListTest, InsertAndDeleteTellTheListInOrder) {
  const int32_t list = makeItemList(0);
  append(list, {u"a", u"b"});
  gOwn.clear();
  // Messages 27 and 28 carry the inserted index 1 and the deleted index 0, in call order, and
  // message 35 follows the delete.
  ASSERT_EQ(joeItemList_insert(list, 1), 0);
  joeItemList_delete(list, 0);
  const std::vector<Message> want = {
      {list, 27, {1, 0, 0, 0}}, {list, 28, {0, 0, 0, 0}}, {list, 35, {0, 0, 0, 0}}};
  EXPECT_EQ(gOwn, want);
  EXPECT_EQ(joeItemList_size(list), 2);
  EXPECT_EQ(joeItemList_getItemText(list, 1) != kJoeNoHandle, true);
  // The silent form sends nothing, the notifying one tells of the policy.
  gOwn.clear();
  // The call returns 1 when it sets a policy the list did not have and 0 when that policy was
  // already set. Only the notifying call that makes a change posts message 34.
  EXPECT_EQ(joeItemList_setFitPolicy(list, kJoeFitOneLine, 0), 1);
  EXPECT_EQ(joeItemList_setFitPolicy(list, kJoeFitOneLine, 1), 0);
  EXPECT_EQ(joeItemList_setFitPolicy(list, kJoeFitWrap, 1), 1);
  EXPECT_EQ(gOwn, (std::vector<Message>{{list, 34, {1, 2, 0, 0}}}));
  // The new policy reaches rows that already existed.
  EXPECT_EQ(joeListElement_getFitPolicy(joeItemList_itemAt(list, 1)), kJoeFitWrap);
  // A row inserted later takes the list's policy and foreground.
  joeComponent_setForeground(list, 0xFF102030);
  ASSERT_EQ(joeItemList_insert(list, 2), 0);
  EXPECT_EQ(joeListElement_getFitPolicy(joeItemList_itemAt(list, 2)), kJoeFitWrap);
  // Setting the list's foreground changes row 0, which already existed, and row 2 inserted
  // afterwards takes it too. The new row's background stays 0.
  EXPECT_EQ(joeComponent_getForeground(joeItemList_itemAt(list, 0)), 0xFF102030u);
  EXPECT_EQ(joeComponent_getForeground(joeItemList_itemAt(list, 2)), 0xFF102030u);
  EXPECT_EQ(joeComponent_getBackground(joeItemList_itemAt(list, 2)), 0u);
  destroyItemList(list);
}

TEST_F(ItemListTest, TextAndNumbers) {
  const int32_t list = makeItemList(0);
  const std::u16string title = u"Fleet";
  // The title is given as UTF-16 units plus a length. A null pointer with length 0 clears it to
  // kJoeNoHandle, and the clear still posts a list text message.
  EXPECT_EQ(joeItemList_setText(list, units(title), 5), 0);
  const int32_t text = joeItemList_getText(list);
  ASSERT_NE(text, kJoeNoHandle);
  EXPECT_EQ(joeString_length(text), 5);
  EXPECT_EQ(joeItemList_setText(list, nullptr, 0), 0);
  EXPECT_EQ(joeItemList_getText(list), kJoeNoHandle);
  EXPECT_EQ(gOwn.back().code, kJoeMsgListText);
  const int32_t height = joeFont_getHeight(joeFont_getDefault());
  // The numbers take no list handle. Until setNumbers is called, both equal the default font
  // height minus one. After it they hold exactly what was set, and 0 is accepted for the second.
  EXPECT_EQ(joeItemList_firstNumber(), height - 1);
  EXPECT_EQ(joeItemList_secondNumber(), height - 1);
  joeItemList_setNumbers(3, 0);
  EXPECT_EQ(joeItemList_firstNumber(), 3);
  EXPECT_EQ(joeItemList_secondNumber(), 0);
  destroyItemList(list);
}

TEST_F(ItemListTest, LayoutStacksRowsAndScrollingBringsOneIntoView) {
  const int32_t list = makeItemList(0);
  append(list, {u"one", u"two", u"three", u"four", u"five"});
  const int32_t row = joeComponent_getPreferredHeight(joeItemList_itemAt(list, 0));
  // The area holds two full rows plus 3 pixels, so rows 2 to 4 start out wholly or partly below
  // it.
  const JoeRect area = {10, 20, 100, 2 * row + 3};
  joeItemList_layout(list, &area);
  for (int32_t i = 0; i < 5; ++i) {
    const int32_t item = joeItemList_itemAt(list, i);
    // Rows are stacked from the area's top without gaps, at the area's x and width. For example,
    // row 3 starts at 20 + 3 * row.
    EXPECT_EQ(joeComponent_getY(item), 20 + i * row) << i;
    EXPECT_EQ(joeComponent_getX(item), 10) << i;
    EXPECT_EQ(joeComponent_getWidth(item), 100) << i;
  }
  // Row 4 lies below: its bottom comes to the area's bottom.
  joeItemList_scrollIntoView(list, &area, 4);
  // The bottom edge here is 20 + 2 * row + 3.
  EXPECT_EQ(joeComponent_getY(joeItemList_itemAt(list, 4)) + row, area.y + area.height);
  // Row 0 lies above: its top comes to the area's top.
  joeItemList_scrollIntoView(list, &area, 0);
  EXPECT_EQ(joeComponent_getY(joeItemList_itemAt(list, 0)), area.y);
  // Row 4 is back at the bottom, which leaves row 3 wholly inside the area; that sets up the
  // "stays" case.
  joeItemList_scrollIntoView(list, &area, 4);
  // A row inside stays; -1 brings row 0 back to the top.
  const int32_t y3 = joeComponent_getY(joeItemList_itemAt(list, 3));
  joeItemList_scrollIntoView(list, &area, 3);
  EXPECT_EQ(joeComponent_getY(joeItemList_itemAt(list, 3)), y3);
  joeItemList_scrollIntoView(list, &area, -1);
  EXPECT_EQ(joeComponent_getY(joeItemList_itemAt(list, 0)), area.y);
  EXPECT_EQ(joeComponent_getY(joeItemList_itemAt(list, 1)), area.y + row);
  EXPECT_EQ(joeItemList_preferredHeightFor(list, 100, -1), 5 * row);
  EXPECT_EQ(joeItemList_preferredHeightFor(list, 100, 4), 5 * std::min(row, 4));
  destroyItemList(list);
}

TEST_F(ItemListTest, BadArgumentsEndTheToolkit) {
  const int32_t list = makeItemList(0);
  append(list, {u"a", u"b"});
  // Insert accepts 0 through size and delete accepts 0 through size - 1, so on two rows, 3, -1 and
  // delete 2 are rejected. Each rejection ends the toolkit with error 3 and leaves the list at two
  // rows.
  EXPECT_TOOLKIT_ERROR(joeItemList_insert(list, 3), 3);
  EXPECT_TOOLKIT_ERROR(joeItemList_insert(list, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeItemList_delete(list, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeItemList_setChecked(list, -1, 1, 1), 3);
  EXPECT_TOOLKIT_ERROR(joeItemList_setFitPolicy(list, 3, 1), 3);
  EXPECT_TOOLKIT_ERROR(joeItemList_setNumbers(-1, 0), 3);
  EXPECT_EQ(joeItemList_size(list), 2);
  destroyItemList(list);
}

}  // namespace item_list_test
