// The natives of JoePopUpList, JoeCommandMenu and JoeConfirm on real peer
// objects: the dialog's owner check, their constants and the dialog's
// setters (their lifecycles are natives_test.cpp's table's).
#include "toolkit/command_menu.h"
#include "toolkit/command_menu_natives.h"
#include "toolkit/confirm.h"
#include "toolkit/confirm_natives.h"
#include "toolkit/item_list.h"
#include "toolkit/popup_list_natives.h"
#include "toolkit/tests/peer_natives_fixture.h"

namespace popup_natives_test {

// Pins the row's string, copies joeString_length UTF-16 units into the result, then unpins it. The
// copy is made before the unlock, so the returned text does not depend on the pinned buffer.
std::u16string rowText(int32_t list, int32_t row) {
  const int32_t s = joeItemList_getItemText(list, row);
  const uint16_t* chars = joeString_lockChars(s);
  std::u16string out(reinterpret_cast<const char16_t*>(chars), joeString_length(s));
  joeString_unlockChars(s);
  return out;
}
// Reads the rows in list order. joeItemList_size is read again on each pass, so the result always
// matches the list's current size.
std::vector<std::u16string> rows(int32_t list) {
  std::vector<std::u16string> out;
  for (int32_t i = 0; i < joeItemList_size(list); ++i) out.push_back(rowText(list, i));
  return out;
}

// Another owner makes no dialog: OutOfMemoryError, nothing left linked.
TEST_F(PeerNativesTest, ADialogOnlyForItsOwner) {
  // The create call passes the popup owner, not the permission-dialog owner that DialogSetters
  // uses. The native answers with a pending OutOfMemoryError, and the component list stays empty.
  call(Java_com_vostel_joe_JoeConfirm_create, {kJoeOwnerPopup});
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(joeComponent_listHead(), kJoeNoHandle);
}

TEST_F(ToolkitFixture, PopupMenuAndDialogConstants) {
  EXPECT_EQ(call(Java_com_vostel_joe_JoePopUpList_type, {}), 11);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeCommandMenu_type, {}), 12);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeCommandMenu_closed, {}), 0x10009);
  std::vector<int32_t> values;
// The X-macro calls each JoeConfirm constant's native in the order JOE_CONFIRM_CONSTANTS lists
// them, so the expected vector below follows that order.
#define JOE_CALL_CONSTANT(cls, method, value) \
  values.push_back(call(Java_com_vostel_joe_##cls##_##method, {}));
  JOE_CONFIRM_CONSTANTS(JOE_CALL_CONSTANT)
#undef JOE_CALL_CONSTANT
  EXPECT_EQ(values, (std::vector<int32_t>{2, 1, 0, 1, 2, 4, 8, 0x10009, 0x1000a, 0x10008, 0, 13}));
}

// The dialog's setters through their natives: six texts with and without
// a rebuild, the exclusive rows, the soft-key texts, a null message, the
// modes and the initial mode, and the class-wide insets.
TEST_F(PeerNativesTest, DialogSetters) {
  // The later setter calls reach the dialog through p, the peer word that peer(0, h) gives for it.
  const int32_t h = call(Java_com_vostel_joe_JoeConfirm_create, {kJoeOwnerPermissionDialog});
  const VmWord p = peer(0, h);
  // The choice list is read only once and then checked after every setter, so the dialog keeps the
  // same list handle across its rebuilds.
  const int32_t choices = joeConfirm_getChoiceList(h);
  // With 0 as the first argument, six rows remain. The expected rows hold five of the given texts
  // but not the third, "Nein", and the last row still reads "Never".
  EXPECT_EQ(call(Java_com_vostel_joe_JoeConfirm_nSetTextChoices,
                 {p, 0, string(1, "Immer"), string(2, "Sitzung"), string(3, "Nein"), string(4, "Einmal"),
                  string(5, "Sp\xC3\xA4ter"), string(6, "Nie")}),
            0);
  EXPECT_EQ(rows(choices),
            (std::vector<std::u16string>{u"Immer", u"Sitzung", u"Einmal", u"Sp\u00E4ter", u"Nie", u"Never"}))
      << "the six rows of creation, each text at its place of the full list";
  // Modes 3 leaves three rows, the first, second and fifth of the six: Immer, Sitzung, Später.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeConfirm_nSetInteractionModes, {p, 3}), 0);
  EXPECT_EQ(rows(choices), (std::vector<std::u16string>{u"Immer", u"Sitzung", u"Sp\u00E4ter"}));
  // Initial mode 2 checks row 1, Sitzung, of the three rows.
  call(Java_com_vostel_joe_JoeConfirm_nSetInitialInteractionMode, {p, 2});
  EXPECT_EQ(joeItemList_firstChecked(choices), 1);
  // The call accepts a null third text and still returns 0. With 1 as the first argument, the rows
  // are rebuilt from the new texts under modes 3: A, B and E, taken from places one, two and five.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeConfirm_nSetTextChoices,
                 {p, 1, string(1, "A"), string(2, "B"), 0, string(4, "D"), string(5, "E"), string(6, "F")}),
            0);
  EXPECT_EQ(rows(choices), (std::vector<std::u16string>{u"A", u"B", u"E"}));
  EXPECT_EQ(joeItemList_firstChecked(choices), 1) << "the initial mode applied again";
  // An empty text is accepted and kept as an empty exclusive row.
  EXPECT_EQ(
      call(Java_com_vostel_joe_JoeConfirm_nSetTextExclusiveChoices, {p, string(1, "Ja"), string(2, "")}), 0);
  EXPECT_EQ(rows(joeConfirm_getExclusiveList(h)), (std::vector<std::u16string>{u"Ja", u""}));
  // Each of these four natives takes the peer and one string, and each must return 0.
  for (void (*native)() :
       {Java_com_vostel_joe_JoeConfirm_nSetTextOk, Java_com_vostel_joe_JoeConfirm_nSetTextCancel,
        Java_com_vostel_joe_JoeConfirm_nSetTitle, Java_com_vostel_joe_JoeConfirm_nSetMessage}) {
    EXPECT_EQ(call(native, {p, string(1, "Text")}), 0);
  }
  // A null message is accepted like any other text.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeConfirm_nSetMessage, {p, 0}), 0);
  call(Java_com_vostel_joe_JoeConfirm_nSetForegroundColor, {p, 0xFF112233u});
  // The colour word goes in through the native and comes back unchanged from the component.
  EXPECT_EQ(joeComponent_getForeground(h), 0xFF112233u);
  call(Java_com_vostel_joe_JoeConfirm_nSetOkKeyPos, {p, 3});
  // The call passes no peer: the insets are set for the whole class. The content height expected
  // below, 4 + 7 = 11, is the sum of the first and last inset when there is no message.
  call(Java_com_vostel_joe_JoeConfirm_nSetClientInsets, {4, 5, 6, 7});
  joeConfirm_setDialogType(h, kJoeDialogMessage);
  joeComponent_setLocation(h, 0, 0);
  joeComponent_setSize(h, 240, 274);
  // The graphics must initialise before paint can lay the dialog out and measure its content.
  ASSERT_EQ(call(Java_com_vostel_joe_JoeComponent_nativeUIGraphicsInit, {}), 1);
  paint(h);
  EXPECT_EQ(joeConfirm_getContentHeight(h), 4 + 7) << "the insets, no message";
  finalize(Java_com_vostel_joe_JoeConfirm_finalize, p);
}

}  // namespace popup_natives_test
