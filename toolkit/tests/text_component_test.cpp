// Text components, seen through text boxes: content and its limits, the
// maximum size, settings and their messages, the editing cycle's events
// and the failures that leave everything as it was.
#include "toolkit/text_component.h"

#include <string>

#include "toolkit/service.h"
#include "toolkit/tests/text_messages.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/text_box.h"

namespace text_component_test {

using toolkit_test::Message;

using text_test::gOwn;

std::u16string contentOf(int32_t h) {
  const int32_t s = joeText_getContent(h);
  if (s == kJoeNoHandle) return u"<none>";
  const uint16_t* chars = joeString_lockChars(s);
  std::u16string text(reinterpret_cast<const char16_t*>(chars), static_cast<size_t>(joeString_length(s)));
  joeString_unlockChars(s);
  return text;
}
// Each UTF-16 unit is converted to a char, which is exact only for the ASCII texts these tests
// use.
std::string narrow(const std::u16string& s) { return std::string(s.begin(), s.end()); }
const uint16_t* units(const char16_t* s) { return reinterpret_cast<const uint16_t*>(s); }
int32_t len(const char16_t* s) { return static_cast<int32_t>(std::char_traits<char16_t>::length(s)); }

// Fixture with one box whose creation messages are dropped, so a test sees only the messages that
// its own calls cause.
class TextComponentTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    text_test::recordOwnMessages();
    box_ = joeTextBox_create(0);
    ASSERT_NE(box_, kJoeNoHandle);
    // Cleared after the box is created, so creation messages never reach a test's expectations.
    gOwn.clear();
  }
  void TearDown() override {
    if (box_ != kJoeNoHandle) joeTextBox_destroy(box_);
    ToolkitFixture::TearDown();
  }
  int32_t box_ = kJoeNoHandle;
};

// Each step of a case runs on a fresh box; the content and the class's
// messages after it are what the step promises.
struct ContentCase {
  const char* name;
  // Any other value is passed to joeText_setMaxSize before the content is set, so the content must
  // already fit under it.
  int32_t maxSize;         // -1 leaves the box without one
  const char16_t* before;  // set first (messages after it only count)
  // The delete steps return 0 themselves, so for them only the content, the messages and the
  // maximum are checked.
  int (*step)(int32_t h);  // its answer
  int32_t answer;
  const char* after;
  int32_t maxAfter;
  // Arguments read as {new, old}; -2 in the first argument is replaced by the content handle after
  // the step.
  std::vector<Message> messages;  // component 0 stands for the box
};

// One table of steps: for example, "a maximum of 1000" returns 512, stores 512 and reports {512,
// -1}, while setting the same maximum of 4 again reports nothing.
TEST_F(TextComponentTest, ContentStepsKeepTheBufferAndTellTheClass) {
  const std::vector<ContentCase> cases = {
      {"equal to the maximum",
       3,
       u"",
       [](int32_t h) { return joeText_setContent(h, units(u"xyz"), 3); },
       0,
       "xyz",
       3,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"three at 0 of a full buffer",
       -1,
       u"abc",
       [](int32_t h) { return joeText_insert(h, units(u"XYZ"), 3, 0); },
       0,
       "XYZabc",
       -1,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"insert without content",
       -1,
       nullptr,
       [](int32_t h) { return joeText_insert(h, units(u"ab"), 2, 0); },
       0,
       "ab",
       -1,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"insert at the end under a maximum",
       5,
       u"ab",
       [](int32_t h) { return joeText_insert(h, units(u"cde"), 3, 2); },
       0,
       "abcde",
       5,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"delete 0 still tells",
       -1,
       u"abc",
       [](int32_t h) {
         joeText_delete(h, 1, 0);
         return 0;
       },
       0,
       "abc",
       -1,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"delete 0 without content",
       -1,
       nullptr,
       [](int32_t h) {
         joeText_delete(h, 0, 0);
         return 0;
       },
       0,
       "<none>",
       -1,
       {{0, kJoeMsgTextContent, {kJoeNoHandle}}}},
      {"delete inside",
       -1,
       u"abcdef",
       [](int32_t h) {
         joeText_delete(h, 1, 3);
         return 0;
       },
       0,
       "aef",
       -1,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"shorter content reuses the buffer",
       -1,
       u"abcdef",
       [](int32_t h) { return joeText_setContent(h, units(u"q"), 1); },
       0,
       "q",
       -1,
       {{0, kJoeMsgTextContent, {-2}}}},
      {"a maximum of 1000 is the editor's 512",
       -1,
       u"abc",
       [](int32_t h) { return joeText_setMaxSize(h, 1000); },
       512,
       "abc",
       512,
       {{0, kJoeMsgTextMaxSize, {512, -1}}}},
      {"a lower maximum cuts the content",
       -1,
       u"abcdef",
       [](int32_t h) { return joeText_setMaxSize(h, 4); },
       4,
       "abcd",
       4,
       {{0, kJoeMsgTextMaxSize, {4, -1}}}},
      {"the same maximum says nothing",
       4,
       u"ab",
       [](int32_t h) { return joeText_setMaxSize(h, 4); },
       4,
       "ab",
       4,
       {}},
      {"maximum -1 is reported, not stored",
       4,
       u"ab",
       [](int32_t h) { return joeText_setMaxSize(h, -1); },
       -1,
       "ab",
       4,
       {{0, kJoeMsgTextMaxSize, {-1, 4}}}},
  };
  for (const ContentCase& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh box per case, so no case inherits content, caret or maximum from the previous one.
    const int32_t h = joeTextBox_create(0);
    if (c.maxSize != -1) joeText_setMaxSize(h, c.maxSize);
    if (c.before != nullptr) {
      ASSERT_EQ(joeText_setContent(h, units(c.before), len(c.before)), 0);
    }
    // Drops the messages from setting up the maximum and the content, so only the step's own
    // messages are compared.
    gOwn.clear();
    EXPECT_EQ(c.step(h), c.answer);
    EXPECT_EQ(narrow(contentOf(h)), c.after);
    // -2 in a case stands for the content handle after the step.
    std::vector<Message> want = c.messages;
    for (Message& m : want) {
      m.component = h;
      // Read after the step, so a step that replaces the content string is compared against the
      // new handle; kJoeNoHandle stays as it is.
      if (m.args[0] == -2) m.args[0] = joeText_getContent(h);
    }
    EXPECT_EQ(gOwn, want);
    EXPECT_EQ(joeText_getMaxSize(h), c.maxAfter);
    joeTextBox_destroy(h);
  }
}

// Out-of-range arguments end the VM with error 3: 4 units over a maximum of 3, a negative length,
// a maximum below -1, constraints 6 and -1, capital mode 3 and password flag 2.
TEST_F(TextComponentTest, LimitsEndTheVm) {
  joeText_setMaxSize(box_, 3);
  EXPECT_TOOLKIT_ERROR(joeText_setContent(box_, units(u"abcd"), 4), 3);
  EXPECT_TOOLKIT_ERROR(joeText_insert(box_, units(u"abcd"), 4, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeText_insert(box_, units(u"a"), -1, 0), 3);
  EXPECT_TOOLKIT_ERROR(joeText_setMaxSize(box_, -2), 3);
  EXPECT_TOOLKIT_ERROR(joeText_setConstraint(box_, 6), 3);
  EXPECT_TOOLKIT_ERROR(joeText_setConstraint(box_, -1), 3);
  EXPECT_TOOLKIT_ERROR(joeText_setCapitalMode(box_, 3), 3);
  EXPECT_TOOLKIT_ERROR(joeText_setPassword(box_, 2), 3);
  EXPECT_TOOLKIT_ERROR(joeText_setCaret(box_, 1), 3);
  // A box that has never had content refuses even a one-unit delete at 0, with error 5 rather than
  // 3.
  const int32_t bare = joeTextBox_create(0);
  EXPECT_TOOLKIT_ERROR(joeText_delete(bare, 0, 1), 5);
  joeTextBox_destroy(bare);
}

TEST_F(TextComponentTest, SettingsStartAtTheirDefaultsAndReportChanges) {
  EXPECT_EQ(joeText_getEditable(box_), 1);
  EXPECT_EQ(joeText_getMaxSize(box_), -1);
  EXPECT_EQ(joeText_getContent(box_), kJoeNoHandle);
  EXPECT_EQ(joeText_getPredictive(box_), 1);
  EXPECT_EQ(joeText_getLineBreak(box_), 1);
  EXPECT_EQ(joeText_getInputModeText(box_), kJoeNoHandle);
  EXPECT_EQ(joeText_getTitle(box_), kJoeNoHandle);
  joeText_setEditable(box_, 0);
  // Setting the same value twice reports once: the list below has a single editable message.
  joeText_setEditable(box_, 0);
  joeText_setConstraint(box_, kJoeConstraintPhone);
  joeText_setPassword(box_, 1);
  joeText_setSensitive(box_, 1);
  joeText_setPredictive(box_, 0);
  joeText_setCapitalMode(box_, 2);
  joeText_setLineBreak(box_, 0);
  joeText_setInputModeFlag(box_, 1);
  const int32_t h = box_;
  // Each message carries the new value, then the old one, for example phone constraint 3 replacing
  // 0.
  EXPECT_EQ(gOwn, (std::vector<Message>{{h, kJoeMsgTextEditable, {0, 1}},
                                        {h, kJoeMsgTextConstraint, {3, 0}},
                                        {h, kJoeMsgTextPassword, {1, 0}},
                                        {h, kJoeMsgTextSensitive, {1, 0}},
                                        {h, kJoeMsgTextPredictive, {0, 1}},
                                        {h, kJoeMsgTextCapitalMode, {2, 0}},
                                        {h, kJoeMsgTextLineBreak, {0, 1}},
                                        {h, kJoeMsgTextInputModeFlag, {1, 0}}}));
  gOwn.clear();
  // The input-mode text clears the flag first; null or empty stores none.
  ASSERT_EQ(joeText_setInputModeText(box_, units(u"Abc"), 3), 0);
  const int32_t mode = joeText_getInputModeText(box_);
  EXPECT_EQ(joeString_length(mode), 3);
  EXPECT_EQ(joeText_getInputModeFlag(box_), 0);
  ASSERT_EQ(joeText_setTitle(box_, units(u"Name"), 4), 0);
  const int32_t title = joeText_getTitle(box_);
  // A null title with length 0 removes the stored title and reports {none, old title}.
  ASSERT_EQ(joeText_setTitle(box_, nullptr, 0), 0);
  EXPECT_EQ(joeText_getTitle(box_), kJoeNoHandle);
  EXPECT_EQ(gOwn, (std::vector<Message>{{h, kJoeMsgTextInputModeFlag, {0, 1}},
                                        {h, kJoeMsgTextInputModeText, {mode, kJoeNoHandle}},
                                        {h, kJoeMsgTextTitle, {title, kJoeNoHandle}},
                                        {h, kJoeMsgTextTitle, {kJoeNoHandle, title}}}));
}

TEST_F(TextComponentTest, ACutKeepsTheCaretInsideTheContent) {
  ASSERT_EQ(joeText_setContent(box_, units(u"abcdef"), 6), 0);
  joeText_setCaret(box_, 5);
  // Cutting "abcdef" to a maximum of 2 leaves "ab", so the caret at 5 is pulled back to the new
  // end, 2.
  EXPECT_EQ(joeText_setMaxSize(box_, 2), 2);
  EXPECT_EQ(joeText_getCaret(box_), 2);
  joeText_setCaret(box_, 1);
  // Deleting both units from 0 empties the text, so the caret at 1 falls to 0.
  joeText_delete(box_, 0, 2);
  EXPECT_EQ(joeText_getCaret(box_), 0);
}

TEST_F(TextComponentTest, RefusedBuffersLeaveContentAndMaximum) {
  ASSERT_EQ(joeText_setContent(box_, units(u"kept"), 4), 0);
  const int32_t content = joeText_getContent(box_);
  std::vector<int32_t> handles;
  // Large blocks are taken first and 64-byte blocks afterwards, so even small gaps are used up and
  // any new buffer allocation fails.
  for (int32_t h; (h = joeHandle_alloc(64 * 1024)) != kJoeNoHandle;) handles.push_back(h);
  for (int32_t h; (h = joeHandle_alloc(64)) != kJoeNoHandle;) handles.push_back(h);
  gOwn.clear();
  const std::u16string longer(40000, u'x');
  // 40000 units need a new buffer; with none available, each of the three calls returns -1 and
  // nothing changes: same content handle, same text, maximum still -1 and no messages.
  EXPECT_EQ(joeText_setContent(box_, units(longer.c_str()), static_cast<int32_t>(longer.size())), -1);
  EXPECT_EQ(joeText_insert(box_, units(longer.c_str()), static_cast<int32_t>(longer.size()), 0), -1);
  EXPECT_EQ(joeText_setMaxSize(box_, 300), -1);
  EXPECT_EQ(joeText_getContent(box_), content);
  EXPECT_EQ(narrow(contentOf(box_)), "kept");
  EXPECT_EQ(joeText_getMaxSize(box_), -1);
  EXPECT_TRUE(gOwn.empty());
  // Memory is handed back here so that TearDown and later tests can allocate again.
  for (const int32_t h : handles) joeHandle_free(h);
}

// Activation and deactivation without the editor opening: a box that is
// not editable, and one whose deferred call never ran.
TEST_F(TextComponentTest, DeactivationWithoutAnEditorEndsEditingOnly) {
  // Event codes since the last take, without repaints, whose number is not fixed.
  const auto codes = [] {
    std::vector<int32_t> out;
    for (const auto& e : takeEvents()) {
      if (e.code != kJoeEventRepaint) out.push_back(e.code);
    }
    return out;
  };
  joeText_setEditable(box_, 0);
  joeComponent_setState(box_, kJoeStateActive);
  // Without editing, activation posts only the activation event and no deferred call.
  EXPECT_EQ(codes(), std::vector<int32_t>{kJoeEventActivated});
  joeComponent_setState(box_, kJoeStateFocused);
  // Leaving the active state still ends an edit, even though no editor was ever opened.
  EXPECT_EQ(codes(), (std::vector<int32_t>{kJoeEventEditEnded, kJoeEventDeactivated}));
  // Editable: the deferred call is posted; leaving before it runs ends
  // the edit that was asked for, and the late call opens nothing.
  joeText_setEditable(box_, 1);
  // Editable: activation posts a deferred call ahead of the activation event, and the box counts
  // as editing before that call runs.
  joeComponent_setState(box_, kJoeStateActive);
  const auto posted = takeEvents();
  ASSERT_EQ(posted.size(), 2u);
  EXPECT_EQ(posted[0].code, kJoeEventCall);
  EXPECT_EQ(posted[1].code, kJoeEventActivated);
  EXPECT_EQ(joeComponent_isEditing(box_), 1);
  joeComponent_setState(box_, kJoeStateFocused);
  // Leaving before the call runs reports a change, then the end of the edit, then the
  // deactivation.
  EXPECT_EQ(codes(), (std::vector<int32_t>{kJoeEventChanged, kJoeEventEditEnded, kJoeEventDeactivated}));
  // The late call finds the box no longer active and opens no editor.
  runDeferred(posted[0]);
  EXPECT_EQ(joeText_isEditorOpen(box_), 0);
  // With activate-on-focus the text rule stays out of it.
  joeComponent_setActivateOnFocus(box_, 1);
  // Discards whatever setting the flag posted, so only the state changes below are checked.
  takeEvents();
  joeComponent_setState(box_, kJoeStateActive);
  joeComponent_setState(box_, kJoeStateNormal);
  EXPECT_EQ(codes(), std::vector<int32_t>{});
}

}  // namespace text_component_test
