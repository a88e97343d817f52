// The permission dialog: the choice list the modes build, the initial
// choice, the answers of OK and Cancel by type, scrolling, the children's
// events kept from the listener, the soft keys, texts set before the modes
// or on a short list, and the platform's own dialog.
#include "toolkit/confirm.h"

#include "toolkit/drawing.h"
#include "toolkit/event.h"
#include "toolkit/service.h"
#include "toolkit/tests/list_fixture.h"

namespace confirm_test {

// An event reduced to its code and first two parameters, compared member by member.
struct Posted {
  int32_t code, p0, p1;
  bool operator==(const Posted&) const = default;
};

// The texts the choice list shows when none were set. In every case traced, text 4 appears
// whatever the modes, and text 2 under none of them.
const std::u16string kBuiltIn[6] = {u"Allow and don't ask again",
                                    u"Allow for this session",
                                    u"No for this session",
                                    u"Allow and ask me next time",
                                    u"Not now",
                                    u"Never"};

class ConfirmTest : public ListFixture {
 protected:
  // Defaults: a choice dialog offering all four modes, with the one-shot mode initial.
  struct Options {
    int32_t type = kJoeDialogChoice;
    int32_t modes = kJoeModeBlanket | kJoeModeSession | kJoeModeOneshot | kJoeModeNever;
    int32_t initial = kJoeModeOneshot;
    std::u16string message = u"Vostel Demo wants to open http://example.com.";
  };
  // Builds a dialog in a fixed order: colours, OK and Cancel texts, type, permission index 3,
  // title, message, and the exclusive texts for that type only. Then come the modes and initial
  // mode, placement on 240 by 274, a paint and focus. Focus lands straight in Active, and the
  // events of setup are discarded.
  int32_t make(const Options& o) {
    const int32_t h = joeConfirm_create(kJoeOwnerPermissionDialog);
    EXPECT_NE(h, kJoeNoHandle);
    joeConfirm_setForegroundColor(h, 0xFF000000);
    joeConfirm_setBackgroundColor(h, 0xFFFFFFFF);
    EXPECT_EQ(joeConfirm_setTextOk(h, units(u"OK"), 2), 0);
    EXPECT_EQ(joeConfirm_setTextCancel(h, units(u"Cancel"), 6), 0);
    joeConfirm_setDialogType(h, o.type);
    joeConfirm_setPermissionIndex(h, 3);
    EXPECT_EQ(joeConfirm_setTitle(h, units(u"Use network?"), 12), 0);
    EXPECT_EQ(joeConfirm_setMessage(h, units(o.message), static_cast<int32_t>(o.message.size())), 0);
    if (o.type == kJoeDialogExclusive) {
      EXPECT_EQ(joeConfirm_setTextExclusiveChoices(h, units(u"Yes, always"), 11, units(u"Only now"), 8), 0);
    }
    EXPECT_EQ(joeConfirm_setInteractionModes(h, o.modes), 0);
    joeConfirm_setInitialInteractionMode(h, o.initial);
    place(h, 0, 0, 240, 274);
    paint(h);
    joeComponent_setState(h, kJoeStateFocused);
    EXPECT_EQ(joeComponent_getState(h), kJoeStateActive);
    takeEvents();
    return h;
  }
  // Copies each item's text while its characters are locked; char16_t and uint16_t share a size,
  // so the cast reads the same units.
  static std::vector<std::u16string> rows(int32_t list) {
    std::vector<std::u16string> out;
    for (int32_t i = 0; i < joeItemList_size(list); ++i) {
      const int32_t text = joeItemList_getItemText(list, i);
      const uint16_t* chars = joeString_lockChars(text);
      out.emplace_back(reinterpret_cast<const char16_t*>(chars), joeString_length(text));
      joeString_unlockChars(text);
    }
    return out;
  }
  // The events the listener saw, repaint requests left out, each from the
  // dialog.
  static std::vector<Posted> takePosted(int32_t h) {
    std::vector<Posted> out;
    for (const auto& e : takeEvents()) {
      EXPECT_EQ(e.component, h) << "an event of a child reached the listener: " << std::hex << e.code;
      if (e.code != kJoeEventRepaint) out.push_back({e.code, e.params[0], e.params[1]});
    }
    return out;
  }
};

// With all modes the mask 0x3B has bits 0, 1, 3, 4 and 5, the indexes of the texts shown. Bits 4
// and 5 are set in every case, so with modes 0 the mask is 0x30 though only text 4 shows.
TEST_F(ConfirmTest, TheModesBuildTheList) {
  struct Case {
    int32_t modes;
    std::vector<std::u16string> want;
    uint32_t mask;
  };
  const Case cases[] = {
      {15, {kBuiltIn[0], kBuiltIn[1], kBuiltIn[3], kBuiltIn[4], kBuiltIn[5]}, 0x3B},
      {0, {kBuiltIn[4]}, 0x30},
      {kJoeModeBlanket | kJoeModeSession, {kBuiltIn[0], kBuiltIn[1], kBuiltIn[4]}, 0x33},
      {kJoeModeOneshot | kJoeModeNever, {kBuiltIn[3], kBuiltIn[4], kBuiltIn[5]}, 0x38},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << c.modes);
    const int32_t h = make({.modes = c.modes});
    EXPECT_EQ(rows(joeConfirm_getChoiceList(h)), c.want);
    EXPECT_EQ(joeConfirm_getShownMask(h), c.mask);
    joeConfirm_destroy(h);
  }
}

// Setting the same modes again keeps the list: row 0 is the same item and row 3 stays checked.
TEST_F(ConfirmTest, EqualModesRebuildNothing) {
  const int32_t h = make({});
  const int32_t list = joeConfirm_getChoiceList(h);
  const int32_t first = joeItemList_itemAt(list, 0);
  joeItemList_setChecked(list, 3, 1, 1);
  EXPECT_EQ(joeConfirm_setInteractionModes(h, 15), 0);
  EXPECT_EQ(joeItemList_itemAt(list, 0), first);
  EXPECT_EQ(checkedRows(list), std::vector<int32_t>{3});
  joeConfirm_destroy(h);
}

// An offered initial mode checks its row; modes 7 with initial 4 check row 2. One not offered
// checks row 0, as with modes 3 and initial 8. The selection stays on row 0 throughout.
TEST_F(ConfirmTest, TheInitialModeChecksItsRow) {
  struct Case {
    int32_t modes, initial, row;
  };
  const Case cases[] = {{3, 2, 1},  {3, 8, 0}, {3, 1, 0}, {7, 4, 2},
                        {15, 2, 1}, {4, 4, 0}, {0, 4, 0}, {2, 2, 0}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << c.modes << ", initial " << c.initial);
    const int32_t h = make({.modes = c.modes, .initial = c.initial});
    EXPECT_EQ(checkedRows(joeConfirm_getChoiceList(h)), std::vector<int32_t>{c.row});
    EXPECT_EQ(joeListBox_getSelected(joeConfirm_getChoiceList(h)), 0);
    joeConfirm_destroy(h);
  }
}

// OK answers the checked row of the shown list.
TEST_F(ConfirmTest, OkAnswersTheCheckedRow) {
  // Traced: with all modes, rows 0 to 2 answer allowed with 1, 2 and 4, and the last row answers
  // not allowed with 8. "Not now", or nothing checked, answers not allowed with the initial mode;
  // modes 3, initial 1, row 2 gives (0, 1).
  struct Case {
    int32_t modes, initial, row;  // row -1: nothing checked
    int32_t allowed, mode;
  };
  const Case cases[] = {
      {15, 2, 0, 1, 1}, {15, 2, 1, 1, 2}, {15, 2, 2, 1, 4},  {15, 2, 3, 0, 2},
      {15, 2, 4, 0, 8}, {0, 2, 0, 0, 2},  {0, 8, 0, 0, 8},   {3, 1, 2, 0, 1},
      {12, 4, 0, 1, 4}, {12, 4, 2, 0, 8}, {15, 4, -1, 0, 4}, {4, 4, 1, 0, 4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << c.modes << ", initial " << c.initial << ", row " << c.row);
    const int32_t h = make({.modes = c.modes, .initial = c.initial});
    const int32_t list = joeConfirm_getChoiceList(h);
    if (c.row >= 0) {
      joeItemList_setChecked(list, c.row, 1, 1);
    } else {
      // Unchecks the checked row, leaving none.
      joeItemList_setChecked(list, joeItemList_firstChecked(list), 0, 1);
    }
    takeEvents();
    click(h, kJoeKeySoft1);
    EXPECT_EQ(takePosted(h), (std::vector<Posted>{{kJoeEventValueChanged, c.allowed, c.mode}}));
    joeConfirm_destroy(h);
  }
}

// Keys reach the list: down and select check "Not now", OK answers it;
// the list's own events stay inside.
TEST_F(ConfirmTest, KeysChooseAndChildEventsStayInside) {
  // Initial 2 checks row 1 while the selection starts on row 0. Three downs select row 3, "Not
  // now", and select checks it, so OK answers not allowed with the initial mode 2. takePosted
  // fails on any event the list posts itself.
  const int32_t h = make({.initial = 2});
  for (int32_t i = 0; i < 3; ++i) click(h, kJoeKeyDown);
  click(h, kJoeKeySelect);
  EXPECT_EQ(checkedRows(joeConfirm_getChoiceList(h)), std::vector<int32_t>{3});
  click(h, kJoeKeySoft1);
  EXPECT_EQ(takePosted(h), (std::vector<Posted>{{kJoeEventValueChanged, 0, 2}}));
  joeConfirm_destroy(h);
}

// Cancel posts nothing for a choice dialog, and kJoeEventCancelled with zero parameters for the
// other two types.
TEST_F(ConfirmTest, CancelByType) {
  struct Case {
    int32_t type;
    std::vector<Posted> want;
  };
  const Case cases[] = {{kJoeDialogChoice, {}},
                        {kJoeDialogMessage, {{kJoeEventCancelled, 0, 0}}},
                        {kJoeDialogExclusive, {{kJoeEventCancelled, 0, 0}}}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const int32_t h = make({.type = c.type});
    click(h, kJoeKeySoft2);
    EXPECT_EQ(takePosted(h), c.want);
    joeConfirm_destroy(h);
  }
}

// OK closes with the exclusive list's selected row as first parameter: 0 at first, then 1 after
// down and select.
TEST_F(ConfirmTest, TheExclusiveListAnswersItsRow) {
  const int32_t h = make({.type = kJoeDialogExclusive});
  EXPECT_EQ(rows(joeConfirm_getExclusiveList(h)), (std::vector<std::u16string>{u"Yes, always", u"Only now"}));
  click(h, kJoeKeySoft1);
  EXPECT_EQ(takePosted(h), (std::vector<Posted>{{kJoeEventClosed, 0, 0}}));
  click(h, kJoeKeyDown);
  click(h, kJoeKeySelect);
  click(h, kJoeKeySoft1);
  EXPECT_EQ(takePosted(h), (std::vector<Posted>{{kJoeEventClosed, 1, 0}}));
  joeConfirm_destroy(h);
}

// A long message scrolls by 12 pixels a key and stops at the content's end.
TEST_F(ConfirmTest, ALongMessageScrolls) {
  std::u16string longMessage;
  for (int32_t i = 0; i < 60; ++i) longMessage += u"Scroll me further down. ";
  const int32_t h = make({.type = kJoeDialogMessage, .message = longMessage});
  // The visible area is the 274 pixel height less the title. most, the content height less that
  // area, is the largest scroll. Each key moves 12 within 0..most, and most / 12 + 3 clicks are
  // enough to reach either end.
  const int32_t area = 274 - joeComponent_getHeight(joeConfirm_getTitle(h));
  const int32_t most = joeConfirm_getContentHeight(h) - area;
  // Above 24, so neither of the first two steps is clamped.
  ASSERT_GT(most, 24);
  click(h, kJoeKeyDown);
  EXPECT_EQ(joeConfirm_getScroll(h), 12);
  click(h, kJoeKeyDown);
  EXPECT_EQ(joeConfirm_getScroll(h), 24);
  click(h, kJoeKeyUp);
  EXPECT_EQ(joeConfirm_getScroll(h), 12);
  for (int32_t i = 0; i < most / 12 + 3; ++i) click(h, kJoeKeyDown);
  EXPECT_EQ(joeConfirm_getScroll(h), most);
  for (int32_t i = 0; i < most / 12 + 3; ++i) click(h, kJoeKeyUp);
  EXPECT_EQ(joeConfirm_getScroll(h), 0);
  joeConfirm_destroy(h);
}

// The relabel message resets the labels and then labels OK; only the exclusive type also labels
// Cancel.
TEST_F(ConfirmTest, SoftKeyLabels) {
  struct Case {
    int32_t type;
    std::vector<std::string> want;
  };
  const Case cases[] = {
      {kJoeDialogChoice, {"JkSoftkeyResetLabels()", "JkSoftkeySetLabel(OK, 2, 1)"}},
      {kJoeDialogExclusive,
       {"JkSoftkeyResetLabels()", "JkSoftkeySetLabel(OK, 2, 1)", "JkSoftkeySetLabel(Cancel, 6, 2)"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "type " << c.type);
    const int32_t h = make({.type = c.type});
    startSoftkeyCalls();
    joeComponent_send(h, kJoeMsgDialogRelabel);
    EXPECT_EQ(takeSoftkeyCalls(), c.want);
    joeConfirm_destroy(h);
  }
  // OK key position 4 is refused with error 3.
  EXPECT_TOOLKIT_ERROR(joeConfirm_setOkKeyPosition(make({}), 4), 3);
}

// The modes may come before any texts: the built-in ones serve.
TEST_F(ConfirmTest, ModesBeforeTexts) {
  const int32_t h = joeConfirm_create(kJoeOwnerPermissionDialog);
  EXPECT_EQ(joeConfirm_setInteractionModes(h, kJoeModeSession), 0);
  EXPECT_EQ(rows(joeConfirm_getChoiceList(h)), (std::vector<std::u16string>{kBuiltIn[1], kBuiltIn[4]}));
  joeConfirm_destroy(h);
  // An owner other than kJoeOwnerPermissionDialog gets no dialog.
  EXPECT_EQ(joeConfirm_create(kJoeOwnerPermissionDialog + 1), kJoeNoHandle);
}

// New texts on a list the modes made short: the missing rows are skipped
// and the stored texts serve the next rebuild.
TEST_F(ConfirmTest, TextsOnAShortList) {
  // Modes 0 leave a single row, which shows texts[0] after setTextChoices with 0. Going back to
  // all modes builds from the stored texts, leaving text 2 out just as the built-in one is.
  const int32_t h = joeConfirm_create(kJoeOwnerPermissionDialog);
  ASSERT_EQ(joeConfirm_setInteractionModes(h, 0), 0);
  const std::u16string texts[6] = {u"Always", u"Session", u"No", u"Once", u"Later", u"No, never"};
  const uint16_t* chars[6];
  int32_t lengths[6];
  for (int32_t i = 0; i < 6; ++i) {
    chars[i] = units(texts[i]);
    lengths[i] = static_cast<int32_t>(texts[i].size());
  }
  EXPECT_EQ(joeConfirm_setTextChoices(h, 0, chars, lengths), 0);
  EXPECT_EQ(rows(joeConfirm_getChoiceList(h)), (std::vector<std::u16string>{u"Always"}))
      << "row 0 took text 1 as it stood";
  ASSERT_EQ(joeConfirm_setInteractionModes(h, 15), 0);
  EXPECT_EQ(rows(joeConfirm_getChoiceList(h)),
            (std::vector<std::u16string>{u"Always", u"Session", u"Once", u"Later", u"No, never"}));
  // With rebuild the list is made again from the new texts.
  const std::u16string again[6] = {u"A", u"B", u"C", u"D", u"E", u"F"};
  for (int32_t i = 0; i < 6; ++i) chars[i] = units(again[i]);
  // Each new text is one unit long.
  for (int32_t& l : lengths) l = 1;
  joeConfirm_setInitialInteractionMode(h, 2);
  ASSERT_EQ(joeConfirm_setInteractionModes(h, 2), 0);
  // Modes 2 keep the rows of texts 1 and 4, so the rebuilt list reads B and E, and initial mode 2
  // checks row 0.
  EXPECT_EQ(joeConfirm_setTextChoices(h, 1, chars, lengths), 0);
  EXPECT_EQ(rows(joeConfirm_getChoiceList(h)), (std::vector<std::u16string>{u"B", u"E"}));
  EXPECT_EQ(checkedRows(joeConfirm_getChoiceList(h)), std::vector<int32_t>{0});
  joeConfirm_destroy(h);
}

// The platform's dialog: paints and keys reach slot 41, and only its
// allowing answer posts.
struct NativeCall {
  // One call of the platform dialog as recordNative saw it.
  int32_t permission, key;
  std::u16string title, message;
  bool operator==(const NativeCall&) const = default;
};
std::vector<NativeCall> gNative;
int32_t gNativeAnswer = 0;
// Installed as the service table's nativeDialog. It ignores its first argument, copies title and
// message by their lengths, and answers gNativeAnswer.
int32_t recordNative(int32_t, int32_t permission, int32_t key, const uint16_t* title, int32_t titleLength,
                     const uint16_t* message, int32_t messageLength) {
  gNative.push_back({permission, key, std::u16string(reinterpret_cast<const char16_t*>(title), titleLength),
                     std::u16string(reinterpret_cast<const char16_t*>(message), messageLength)});
  return gNativeAnswer;
}

TEST_F(ConfirmTest, ThePlatformDialog) {
  // The current table is copied, so only nativeDialog differs; the vm table is set back at the
  // end.
  JoeServiceTable table = *joeService_get();
  table.nativeDialog = &recordNative;
  joeService_set(&table);
  gNative.clear();
  gNativeAnswer = 0;
  joeConfirm_useNativeDialog();
  const int32_t h = make({.initial = 2, .message = u"Go?"});
  // The call with key -1 comes during make, and the down click makes the second call. Both carry
  // permission index 3 and the dialog's own texts.
  click(h, kJoeKeyDown);
  EXPECT_EQ(gNative, (std::vector<NativeCall>{{3, -1, u"Use network?", u"Go?"},
                                              {3, kJoeKeyDown, u"Use network?", u"Go?"}}));
  // An answer of 0 posts nothing.
  EXPECT_EQ(takePosted(h), (std::vector<Posted>{}));
  gNativeAnswer = kJoeNativeDialogAllow;
  click(h, kJoeKeySelect);
  gNativeAnswer = 1;
  click(h, kJoeKeySelect);
  // kJoeNativeDialogAllow posts allowed with the initial mode 2, and an answer of 1 posts not
  // allowed with it.
  EXPECT_EQ(takePosted(h),
            (std::vector<Posted>{{kJoeEventValueChanged, 1, 2}, {kJoeEventValueChanged, 0, 2}}));
  joeConfirm_destroy(h);
  joeService_set(&joeServiceTable_vm);
}

// The first dialog's title height locates the underline checked in the scrolled one.
TEST_F(ConfirmTest, Pictures) {
  const int32_t titleHeight = [&] {
    const int32_t h = make({});
    const int32_t height = joeComponent_getHeight(joeConfirm_getTitle(h));
    EXPECT_PIXEL(0, height - 1, 0) << "the title's underline";
    EXPECT_PIXEL(239, 273, 0xF8F8F8) << "the white content area";
    shot("confirm-choice");
    joeConfirm_destroy(h);
    return height;
  }();
  {
    const int32_t h = make({.type = kJoeDialogExclusive});
    shot("confirm-exclusive");
    joeConfirm_destroy(h);
  }
  {
    std::u16string longMessage;
    // A hundred lines lettered A to Z in turn, long enough to scroll.
    for (int32_t i = 0; i < 100; ++i)
      longMessage += u"Line " + std::u16string(1, u'A' + i % 26) + u" of many. ";
    const int32_t h = make({.message = longMessage});
    for (int32_t i = 0; i < 3; ++i) click(h, kJoeKeyDown);
    // Three downs of 12 pixels each.
    EXPECT_EQ(joeConfirm_getScroll(h), 36);
    paint(h);
    EXPECT_PIXEL(0, titleHeight - 1, 0) << "the title stays over the scrolled content";
    shot("confirm-scrolled");
    joeConfirm_destroy(h);
  }
}

}  // namespace confirm_test
