// The component base and its messages: notifying setters, repaint
// requests, the list, keys, the state rule, the alignment and the base
// answers.
#include <string>
#include <vector>

#include "toolkit/tests/toolkit_fixture.h"

namespace component_test {

using toolkit_test::Message;

// Each single-value setter is called twice with the same value: the first call sends one message
// with its code and args (new, old, 0, 0), and the second sends none. Each pair setter then goes
// (3,4), (3,4), (3,9). The repeat is silent and the change sends (3, 9, 3, 4), new pair before
// old; the first message's old pair is (0, 0).
TEST_F(ToolkitFixture, NotifyingSettersSendTheirCodeOnceAndOnlyOnChange) {
  const int32_t h = make();
  // old is what a component fresh from make() holds, for example a foreground of 0xFF000000, a
  // background of -1, visible and state 1, and the default font.
  struct Case {
    const char* name;
    void (*set)(int32_t h, int32_t value);
    int32_t value;
    int32_t code;
    int32_t old;
  };
  // The colour setters take uint32_t, so captureless lambdas convert the table's int32_t; such
  // lambdas turn into the plain function pointer the field needs.
  const Case cases[] = {
      {"foreground", [](int32_t c, int32_t v) { joeComponent_setForeground(c, static_cast<uint32_t>(v)); },
       0x12345678, 2, static_cast<int32_t>(0xFF000000)},
      {"background", [](int32_t c, int32_t v) { joeComponent_setBackground(c, static_cast<uint32_t>(v)); },
       0x11, 3, -1},
      {"visible", joeComponent_setVisible, 0, 4, 1},
      {"state", joeComponent_setState, 0, 5, 1},
      {"font", joeComponent_setFont, 77, 6, joeComponent_getDefaultFont()},
      {"h align", joeComponent_setHAlign, 2, 7, 0},
      {"v align", joeComponent_setVAlign, 1, 8, 0},
      {"h overflow", joeComponent_setHOverflow, 2, 9, 0},
      {"v overflow", joeComponent_setVOverflow, 1, 10, 0},
      {"activate on focus", joeComponent_setActivateOnFocus, 1, 16, 0},
      {"box flag", joeComponent_setBoxFlag, 1, 24, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    c.set(h, c.value);
    EXPECT_EQ(takeMessages(), (std::vector<Message>{{h, c.code, {c.value, c.old, 0, 0}}}));
    c.set(h, c.value);
    EXPECT_TRUE(takeMessages().empty());
  }
  struct PairCase {
    const char* name;
    void (*set)(int32_t h, int32_t a, int32_t b);
    int32_t code;
  };
  const PairCase pairs[] = {{"location", joeComponent_setLocation, 0},
                            {"size", joeComponent_setSize, 1},
                            {"preferred", joeComponent_setPreferredSize, 11},
                            {"minimum", joeComponent_setMinimumSize, 12}};
  for (const PairCase& c : pairs) {
    SCOPED_TRACE(c.name);
    c.set(h, 3, 4);
    c.set(h, 3, 4);
    c.set(h, 3, 9);
    EXPECT_EQ(takeMessages(), (std::vector<Message>{{h, c.code, {3, 4, 0, 0}}, {h, c.code, {3, 9, 3, 4}}}));
  }
  // Sizing back to zero sends a message that is discarded; the component was never shown, so no
  // event was posted anywhere in the test.
  joeComponent_setSize(h, 0, 0);
  takeMessages();
  EXPECT_TRUE(takeEvents().empty()) << "a hidden component posts nothing";
  destroy(h);
}

// Error 3 answers numbers out of range: negative sizes or widths, flags other than 0 and 1, a
// margin of 128, default slot 6 and input mode 2. Error 4 answers font -1, alignment 3 and handles
// that are not components.
TEST_F(ToolkitFixture, SetterChecks) {
  const int32_t h = make();
  EXPECT_TOOLKIT_ERROR(joeComponent_setSize(h, -1, 5), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setPreferredSize(h, 1, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setMinimumSize(h, -1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setVisible(h, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setActivateOnFocus(h, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setBoxFlag(h, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setFont(h, -1), 4);
  EXPECT_TOOLKIT_ERROR(joeComponent_setHAlign(h, 3), 4);
  EXPECT_TOOLKIT_ERROR(joeComponent_setVAlign(h, 3), 4);
  EXPECT_TOOLKIT_ERROR(joeComponent_setMargins(h, 0, 128, 0, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_getPreferredWidthFor(h, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setDefault(6, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_setInputMode(2), 3);
  // While a parent is set, a second one is refused with error 5; kJoeNoParent clears it before the
  // handle is destroyed.
  joeComponent_setParent(h, 5);
  EXPECT_TOOLKIT_ERROR(joeComponent_setParent(h, 6), 5);
  joeComponent_setParent(h, kJoeNoParent);
  // A string is no component.
  const int32_t s = keepString(joeString_fromChars(nullptr, 0));
  // A string handle and handle 0 both fail with error 4.
  EXPECT_TOOLKIT_ERROR(joeComponent_getX(s), 4);
  EXPECT_TOOLKIT_ERROR(joeComponent_getX(0), 4);
  destroy(h);
}

// setLocation before show sends code 0, and show sends kJoeMsgShow carrying 99. Once shown, a move
// posts nothing but a resize posts one repaint event naming the component, its kind and
// joeEvent_emptyHandler; after hide, no setter or class message posts.
TEST_F(ToolkitFixture, RepaintRequestsOnlyWhileShown) {
  const int32_t h = make(kJoeKindDateField);
  joeComponent_setLocation(h, 5, 5);
  joeComponent_show(h, 99);
  EXPECT_EQ(takeMessages(), (std::vector<Message>{{h, 0, {5, 5, 0, 0}}, {h, kJoeMsgShow, {99, 0, 0, 0}}}));
  joeComponent_setLocation(h, 6, 5);
  EXPECT_TRUE(takeEvents().empty()) << "a location change asks no repaint";
  joeComponent_setSize(h, 10, 20);
  auto events = takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kJoeEventRepaint);
  EXPECT_EQ(events[0].component, h);
  EXPECT_EQ(events[0].kind, kJoeKindDateField);
  EXPECT_EQ(events[0].handler, &joeEvent_emptyHandler);
  joeComponent_hide(h);
  joeComponent_setForeground(h, 1);
  joeComponent_send(h, kJoeMsgClassFirst);
  EXPECT_TRUE(takeEvents().empty());
  destroy(h);
}

// The first margin moves y and the second moves x, so location (10, 20) with margins (1, 2, ...)
// gives origin (12, 21). Margins of 127 overrun the 30 by 8 size, and width and height come out 0,
// not negative.
TEST_F(ToolkitFixture, ContentRectangleAndMargins) {
  const int32_t h = make();
  joeComponent_setLocation(h, 10, 20);
  joeComponent_setSize(h, 30, 8);
  joeComponent_setMargins(h, 1, 2, 127, 127);
  // getContentRect reads the record itself, so the handle is locked just for the call.
  auto* record = static_cast<JoeComponentRecord*>(joeHandle_lock(h));
  int32_t rect[4];
  joeComponent_getContentRect(record, rect);
  joeHandle_unlock(h);
  EXPECT_EQ(std::vector<int32_t>(rect, rect + 4), (std::vector<int32_t>{12, 21, 0, 0}));
  int32_t margins[4];
  joeComponent_getMargins(h, margins);
  EXPECT_EQ(std::vector<int32_t>(margins, margins + 4), (std::vector<int32_t>{1, 2, 127, 127}));
  destroy(h);
}

// With the default filter, a press of select and a click of up leave the state Normal. Select's
// click moves it to Active and posts kJoeEventActivated, and going from Active to Focused posts
// kJoeEventDeactivated.
TEST_F(ToolkitFixture, KeysFilterActivateAndStateEvents) {
  const int32_t h = make();
  // The default filter: only the select key's click activates.
  EXPECT_EQ(key(h, kJoeKeyPressed, kJoeKeySelect), 0);
  EXPECT_EQ(key(h, kJoeKeyClicked, kJoeKeyUp), 0);
  EXPECT_EQ(joeComponent_getState(h), kJoeStateNormal);
  EXPECT_EQ(key(h, kJoeKeyClicked, kJoeKeySelect), 0);
  EXPECT_EQ(joeComponent_getState(h), kJoeStateActive);
  auto events = takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kJoeEventActivated);
  // Active: every key goes to the active handler.
  EXPECT_EQ(key(h, kJoeKeyReleased, kJoeKeySelect), 7);
  ASSERT_EQ(toolkit_test::gActiveKeys.size(), 1u);
  EXPECT_EQ(toolkit_test::gActiveKeys[0].type, kJoeKeyReleased);
  joeComponent_setState(h, kJoeStateFocused);
  events = takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kJoeEventDeactivated);
  // A consuming filter answers 1 and leaves the state.
  const int32_t c = make(0, [](const JoeKeyRecord*) -> int32_t { return kJoeFilterConsumed; });
  EXPECT_EQ(key(c, kJoeKeyClicked, kJoeKeySelect), 1);
  EXPECT_EQ(joeComponent_getState(c), kJoeStateNormal);
  // Activate-on-focus: focusing makes it active at once, without events.
  joeComponent_setActivateOnFocus(c, 1);
  joeComponent_setState(c, kJoeStateFocused);
  EXPECT_EQ(joeComponent_getState(c), kJoeStateActive);
  EXPECT_TRUE(takeEvents().empty());
  const JoePointerRecord pointer = {c, {4, 0, 0, 5}};
  // joeComponent_pointer answers 9 for a record naming c.
  EXPECT_EQ(joeComponent_pointer(&pointer), 9);
  destroy(h);
  destroy(c);
}

// Components are linked in creation order. Destroying b links a.next to c and c.previous to a;
// destroying a moves both ends to c; destroying c leaves both kJoeNoHandle.
TEST_F(ToolkitFixture, ComponentListLinks) {
  const int32_t a = make(), b = make(), c = make();
  EXPECT_EQ(joeComponent_listHead(), a);
  destroy(b);
  EXPECT_EQ(joeComponent_getX(a), 0);
  auto* ra = static_cast<JoeComponentRecord*>(joeHandle_lock(a));
  EXPECT_EQ(ra->next, c);
  joeHandle_unlock(a);
  auto* rc = static_cast<JoeComponentRecord*>(joeHandle_lock(c));
  EXPECT_EQ(rc->previous, a);
  joeHandle_unlock(c);
  destroy(a);
  EXPECT_EQ(joeComponent_listHead(), c);
  EXPECT_EQ(joeComponent_listTail(), c);
  destroy(c);
  EXPECT_EQ(joeComponent_listHead(), kJoeNoHandle);
  EXPECT_EQ(joeComponent_listTail(), kJoeNoHandle);
}

TEST_F(ToolkitFixture, InputModeBroadcastSetsTheOverflowAlignment) {
  const int32_t a = make(), b = make();
  // setInputMode alone sends nothing. The broadcast walks the list from its head, sending 25 then
  // 26 with zero args to each component, and leaves each horizontal overflow at the mode.
  joeComponent_setInputMode(1);
  joeComponent_broadcastInputMode();
  EXPECT_EQ(takeMessages(), (std::vector<Message>{{a, 25, {}}, {a, 26, {}}, {b, 25, {}}, {b, 26, {}}}));
  EXPECT_EQ(joeComponent_getHOverflow(a), 1);
  EXPECT_EQ(joeComponent_getHOverflow(b), 1);
  const int32_t c = make();
  EXPECT_EQ(joeComponent_getHOverflow(c), 1) << "new components follow the mode";
  joeComponent_setInputMode(0);
  joeComponent_broadcastInputMode();
  EXPECT_EQ(joeComponent_getHOverflow(c), 0);
  destroy(a);
  destroy(b);
  destroy(c);
}

// Traced: centre (align 0) gives 10 + (20 - 5) / 2 = 17, start (1) gives 10, and end (2) gives 10
// + 20 - 5 = 25. An oversize box with overflow 0 starts at 10, and overflow 1 ends at the far
// edge: 10 + 5 - 20 = -5. Overflow 2 centres with truncating division: 10 + (-15) / 2 = 3 and 10 +
// (-3) / 2 = 9. An odd leftover 17 puts 8 first, giving 18.
TEST_F(ToolkitFixture, AlignmentOfABox) {
  struct Case {
    int32_t align, overflow, space, size, want;
  };
  // Area starts at 10; the vertical axis uses the same rules.
  const Case cases[] = {
      {0, 0, 20, 5, 17}, {1, 0, 20, 5, 10}, {2, 0, 20, 5, 25}, {0, 0, 20, 20, 10}, {0, 0, 5, 20, 10},
      {0, 1, 5, 20, -5}, {0, 2, 5, 20, 3},  {0, 2, 5, 8, 9},   {2, 3, 5, 20, 10},  {0, 0, 21, 4, 18},
  };
  // Each case sets only the alignment and overflow fields, the same on both axes, so both outputs
  // must equal want.
  JoeComponentRecord record{};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.align << "/" << c.overflow << " " << c.size << " in " << c.space);
    record.hAlign = record.vAlign = static_cast<uint8_t>(c.align);
    record.hOverflow = record.vOverflow = static_cast<uint8_t>(c.overflow);
    const int32_t area[4] = {10, 10, c.space, c.space};
    int32_t out[2];
    joeComponent_align(&record, c.size, c.size, area, out);
    EXPECT_EQ(out[0], c.want);
    EXPECT_EQ(out[1], c.want);
  }
}

// The silent setters store preferred (31, 32) and minimum (21, 22) without messages. Traced: 17
// and 18 pass on to 20 and 21 and answer 31 and 32, as those do; 22 and 23 answer the minimum; 19
// passes on to 14; 25 answers 1. Only codes 1 to 10, 16, 24 and 27 ask a repaint.
TEST_F(ToolkitFixture, BaseAnswersToEveryCode) {
  const int32_t h = make();
  joeComponent_setPreferredSizeSilent(h, 31, 32);
  joeComponent_setMinimumSizeSilent(h, 21, 22);
  joeComponent_show(h, 0);
  takeMessages();
  // code: answer, repaint requested, messages it sends on (after itself).
  struct Case {
    int32_t code;
    int32_t answer;
    bool repaint;
    std::vector<int32_t> sends;
  };
  const Case cases[] = {
      {0, 0, false, {}},   {1, 0, true, {}},      {2, 0, true, {}},      {3, 0, true, {}},
      {4, 0, true, {}},    {5, 0, true, {}},      {6, 0, true, {}},      {7, 0, true, {}},
      {8, 0, true, {}},    {9, 0, true, {}},      {10, 0, true, {}},     {11, 0, false, {}},
      {12, 0, false, {}},  {13, 0, false, {}},    {14, 0, false, {}},    {15, 0, false, {}},
      {16, 0, true, {}},   {17, 31, false, {20}}, {18, 32, false, {21}}, {19, 0, false, {14}},
      {20, 31, false, {}}, {21, 32, false, {}},   {22, 21, false, {}},   {23, 22, false, {}},
      {24, 0, true, {}},   {25, 1, false, {}},    {26, 0, false, {}},    {27, 0, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // State messages carry (new, old) of an unchanged state.
    EXPECT_EQ(joeComponent_send(h, c.code, c.code == 5 ? 1 : 500, c.code == 5 ? 1 : 0), c.answer);
    std::vector<int32_t> sent;
    for (const Message& m : takeMessages()) sent.push_back(m.code);
    std::vector<int32_t> want = {c.code};
    want.insert(want.end(), c.sends.begin(), c.sends.end());
    EXPECT_EQ(sent, want);
    EXPECT_EQ(takeEvents().size(), c.repaint ? 1u : 0u);
  }
  joeComponent_hide(h);
  destroy(h);
}

// kProbeSlots is one past the last accepted code.
TEST_F(ToolkitFixture, ACodeAtTheSlotCountIsRefused) {
  const int32_t h = make();
  EXPECT_TOOLKIT_ERROR(joeComponent_send(h, toolkit_test::kProbeSlots), 3);
  EXPECT_TOOLKIT_ERROR(joeComponent_send(h, -1), 3);
  destroy(h);
}

// The hook sees the posted event first. Answering 3 for kJoeEventCall keeps the event from the
// listener, and postCall returns that 3. With no hook, postCall posts and returns 1, and the work
// runs only when runDeferred runs the event, receiving component h.
TEST_F(ToolkitFixture, EventHookAndListeners) {
  const int32_t h = make();
  joeComponent_setEventHook(
      h, [](JoeResponseHandler, const JoeEvent* e) { return e->code == kJoeEventCall ? 3 : 0; });
  // Static, because the work is a captureless lambda converted to JoeResponseHandler; it is reset
  // so no earlier run leaves a value.
  static int32_t ran;
  ran = 0;
  const JoeResponseHandler work = [](const JoeEventRecord* r) {
    ran = r->component;
    return 0;
  };
  EXPECT_EQ(joeEvent_postCall(work, h), 3);
  EXPECT_TRUE(takeEvents().empty()) << "the hook kept it";
  joeComponent_setEventHook(h, nullptr);
  EXPECT_EQ(joeEvent_postCall(work, h), 1);
  auto events = takeEvents();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].code, kJoeEventCall);
  EXPECT_EQ(ran, 0);
  runDeferred(events[0]);
  EXPECT_EQ(ran, h);
  EXPECT_TOOLKIT_ERROR(joeEvent_post(nullptr, nullptr), 5);
  EXPECT_TOOLKIT_ERROR(joeEvent_setListener(nullptr), 3);
  destroy(h);
}

TEST_F(ToolkitFixture, TheDefaultListenerRefusesEvents) {
  // After all modules are finished and reinitialised with the vm table, the default listener
  // refuses the repaint a resize of a shown component posts, with error 5; recordEvent is set back
  // before hide.
  ASSERT_EQ(joeModules_finAll(), 0);
  ASSERT_EQ(joeModules_initAll(0, nullptr, &joeServiceTable_vm), 0);
  const int32_t h = make();
  joeComponent_show(h, 0);
  EXPECT_TOOLKIT_ERROR(joeComponent_setSize(h, 1, 1), 5);
  joeEvent_setListener(&toolkit_test::recordEvent);
  joeComponent_hide(h);
  destroy(h);
}

}  // namespace component_test
