// The natives of JoeTextBox and JoeTextInput, called as the call stub
// calls them, on text boxes behind real peer objects of a started toolkit.
#include <string>
#include <vector>

#include "toolkit/lcdui_text_natives.h"
#include "toolkit/service.h"
#include "toolkit/string.h"
#include "toolkit/tests/peer_natives_fixture.h"
#include "toolkit/tests/text_messages.h"
#include "toolkit/text_box.h"
#include "toolkit/text_box_natives.h"
#include "toolkit/text_component.h"

namespace text_natives_test {

using toolkit_test::Message;

using text_test::gOwn;

// Casts a toolkit integer into the argument word that call passes to a native, so negative
// constants such as kJoeTextNoMaximum can be passed like any other value.
VmWord word(int32_t value) { return static_cast<VmWord>(value); }

// Each test gets one text-field box made through the create native, bound to the peer object in
// slot 0, with recording handlers in place on every text box slot from 27 up.
class TextNativesTest : public PeerNativesTest {
 protected:
  void SetUp() override {
    PeerNativesTest::SetUp();
    // The handlers go in before any box exists, so creation messages, including those for boxes a
    // test makes itself, pass through recording.
    text_test::recordOwnMessages();
    box_ = call(Java_com_vostel_joe_JoeTextBox_create, {kJoeOwnerTextField});
    ASSERT_NE(box_, kJoeNoHandle);
    peer_ = peer(0, box_);
    // Dropping the creation message of box_ leaves each test's expectations holding only the
    // messages its own calls cause.
    gOwn.clear();
  }
  void TearDown() override {
    // box_ stays kJoeNoHandle when the ASSERT in SetUp failed, so destroy is skipped for a box
    // that was never made.
    if (box_ != kJoeNoHandle) call(Java_com_vostel_joe_JoeTextBox_destroy, {word(box_)});
    PeerNativesTest::TearDown();
  }
  std::string getText() {
    return text(static_cast<VmRef>(call(Java_com_vostel_joe_JoeTextInput_getText, {peer_})));
  }

  int32_t box_ = kJoeNoHandle;
  VmWord peer_ = 0;
};

// The create native sends kJoeMsgTextBoxCreated with the owner code as its first argument; the box
// checked here comes from SetUp, the message from the second box.
TEST_F(TextNativesTest, BoxesAreMadeOfKindEightAndFinalizedOnce) {
  EXPECT_EQ(joeComponent_getKind(box_), kJoeKindTextBox);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextBox_kind, {}), kJoeKindTextBox);
  const int32_t other = call(Java_com_vostel_joe_JoeTextBox_create, {kJoeOwnerTextBox});
  ASSERT_NE(other, kJoeNoHandle);
  EXPECT_EQ(gOwn, (std::vector<Message>{{other, kJoeMsgTextBoxCreated, {kJoeOwnerTextBox}}}));
  gOwn.clear();
  // The finalizer destroys the box and clears the peer; a second run finds
  // nothing to do.
  finalize(&Java_com_vostel_joe_JoeTextBox_finalize, peer(1, other));
  // The first finalize has sent kJoeMsgTextBoxDestroyed and zeroed joeHandle, so the second run
  // through slot 1 finds no handle and adds no message, leaving gOwn at one entry.
  EXPECT_EQ(getInt(1, "joeHandle"), kJoeNoHandle);
  EXPECT_EQ(gOwn, (std::vector<Message>{{other, kJoeMsgTextBoxDestroyed, {}}}));
  finalize(&Java_com_vostel_joe_JoeTextBox_finalize, slot(1));
  EXPECT_EQ(gOwn.size(), 1u);
}

TEST_F(TextNativesTest, ContentReadAndChanged) {
  // Before any content exists, getText answers a null reference (0) and the length is 0.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_getText, {peer_}), 0) << "no content: null";
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_getTextLength, {peer_}), 0);
  call(Java_com_vostel_joe_JoeTextInput_setText, {peer_, string(1, "hello")});
  EXPECT_EQ(getText(), "hello");
  // Inserting "XY" at index 2 of "hello" gives "he" + "XY" + "llo"; deleting 2 characters from 0
  // then removes "he", leaving 5 characters.
  call(Java_com_vostel_joe_JoeTextInput_insertText, {peer_, string(1, "XY"), 2});
  EXPECT_EQ(getText(), "heXYllo");
  call(Java_com_vostel_joe_JoeTextInput_deleteText, {peer_, 0, 2});
  EXPECT_EQ(getText(), "XYllo");
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_getTextLength, {peer_}), 5);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_getCaretPosition, {peer_}), joeText_getCaret(box_));
  // Every change sends 27.
  std::vector<int32_t> codes;
  // setText, insertText and deleteText each sent one content message: three in all.
  for (const Message& m : gOwn) codes.push_back(m.code);
  EXPECT_EQ(codes, std::vector<int32_t>(3, kJoeMsgTextContent));
  call(Java_com_vostel_joe_JoeTextInput_setText, {peer_, 0});
  EXPECT_EQ(getText(), "") << "null empties";
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_getTextLength, {peer_}), 0);
  // Setting null content empties the box without throwing.
  EXPECT_EQ(takePending(), "");
  // The editor's limit caps the maximum size.
  gOwn.clear();
  // Asking for 1000 returns the clamped kJoeTextEditorLimit, and the message carries that limit as
  // new with kJoeTextNoMaximum as old.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_setMaxSize, {peer_, 1000}), kJoeTextEditorLimit);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_getMaxSize, {peer_}), kJoeTextEditorLimit);
  EXPECT_EQ(gOwn,
            (std::vector<Message>{{box_, kJoeMsgTextMaxSize, {kJoeTextEditorLimit, kJoeTextNoMaximum}}}));
  // The title and input-mode text, null for none.
  call(Java_com_vostel_joe_JoeTextInput_setTitle, {peer_, string(1, "Name")});
  ASSERT_NE(joeText_getTitle(box_), kJoeNoHandle);
  EXPECT_EQ(joeString_length(joeText_getTitle(box_)), 4);
  // A null title clears it back to kJoeNoHandle instead of storing an empty string.
  call(Java_com_vostel_joe_JoeTextInput_setTitle, {peer_, 0});
  EXPECT_EQ(joeText_getTitle(box_), kJoeNoHandle);
  call(Java_com_vostel_joe_JoeTextInput_setInputModeText, {peer_, string(1, "abc")});
  EXPECT_EQ(joeString_length(joeText_getInputModeText(box_)), 3);
  EXPECT_EQ(takePending(), "");
}

// Every string change that needs memory the toolkit cannot have throws
// OutOfMemoryError and leaves the component as it was.
TEST_F(TextNativesTest, RefusedBuffersThrowAndKeepTheContent) {
  call(Java_com_vostel_joe_JoeTextInput_setText, {peer_, string(1, "kept")});
  const std::string longer(40000, 'x');
  // The 40000-character string must exist before the heap is drained, because building it
  // afterwards would itself fail.
  string(2, longer);
  std::vector<int32_t> handles;
  // Large blocks take most of the memory, then 64-byte blocks take what is left between them, so
  // every native below finds no room for its buffer.
  for (int32_t h; (h = joeHandle_alloc(64 * 1024)) != kJoeNoHandle;) handles.push_back(h);
  for (int32_t h; (h = joeHandle_alloc(64)) != kJoeNoHandle;) handles.push_back(h);
  struct Case {
    const char* name;
    void (*native)();
    std::vector<VmWord> args;
  };
  const Case cases[] = {
      {"setText", Java_com_vostel_joe_JoeTextInput_setText, {peer_, slot(2)}},
      {"insertText", Java_com_vostel_joe_JoeTextInput_insertText, {peer_, slot(2), 0}},
      {"setMaxSize", Java_com_vostel_joe_JoeTextInput_setMaxSize, {peer_, 300}},
      {"setTitle", Java_com_vostel_joe_JoeTextInput_setTitle, {peer_, slot(2)}},
      {"setInputModeText", Java_com_vostel_joe_JoeTextInput_setInputModeText, {peer_, slot(2)}},
  };
  for (const Case& c : cases) {
    // Each native must fail on its own, leaving no exception pending for the next case once
    // takePending has read it.
    call(c.native, c.args);
    EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError") << c.name;
  }
  // The blocks are freed before reading back, so getText has memory to build its answer.
  for (const int32_t h : handles) joeHandle_free(h);
  EXPECT_EQ(getText(), "kept");
  // The refused setMaxSize and setTitle left the defaults: no maximum and no title.
  EXPECT_EQ(joeText_getMaxSize(box_), kJoeTextNoMaximum);
  EXPECT_EQ(joeText_getTitle(box_), kJoeNoHandle);
  // Asking for no maximum is an answer, not a failure.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_setMaxSize, {peer_, word(kJoeTextNoMaximum)}),
            kJoeTextNoMaximum);
  EXPECT_EQ(takePending(), "");
}

TEST_F(TextNativesTest, CreateWithoutMemoryThrows) {
  std::vector<int32_t> handles;
  for (int32_t h; (h = joeHandle_alloc(64 * 1024)) != kJoeNoHandle;) handles.push_back(h);
  // Filling the gaps down to 16 bytes leaves no room for even the smallest allocation creation
  // makes.
  for (int32_t h; (h = joeHandle_alloc(16)) != kJoeNoHandle;) handles.push_back(h);
  call(Java_com_vostel_joe_JoeTextBox_create, {kJoeOwnerTextBox});
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError");
  // Freeing every block lets TearDown and later tests allocate again.
  for (const int32_t h : handles) joeHandle_free(h);
}

// Each setter reaches its field (its message code with new and old), and
// its getter reads it back.
TEST_F(TextNativesTest, FlagsAndIntegersByTheirMessageCodes) {
  struct Case {
    void (*set)();
    void (*get)();
    int32_t code;
    int32_t value;
    int32_t old;
  };
  const Case cases[] = {
      {Java_com_vostel_joe_JoeTextInput_setEditable, Java_com_vostel_joe_JoeTextInput_isEditable,
       kJoeMsgTextEditable, 0, 1},
      {Java_com_vostel_joe_JoeTextInput_setConstraints, Java_com_vostel_joe_JoeTextInput_getConstraints,
       kJoeMsgTextConstraint, kJoeConstraintPhone, kJoeConstraintAny},
      {Java_com_vostel_joe_JoeTextInput_setPassword, Java_com_vostel_joe_JoeTextInput_isPassword,
       kJoeMsgTextPassword, 1, 0},
      {Java_com_vostel_joe_JoeTextInput_setSensitive, Java_com_vostel_joe_JoeTextInput_isSensitive,
       kJoeMsgTextSensitive, 1, 0},
      {Java_com_vostel_joe_JoeTextInput_setPredictive, Java_com_vostel_joe_JoeTextInput_isPredictive,
       kJoeMsgTextPredictive, 0, 1},
      {Java_com_vostel_joe_JoeTextInput_setCapitalMode, Java_com_vostel_joe_JoeTextInput_getCapitalMode,
       kJoeMsgTextCapitalMode, kJoeCapitalSentence, kJoeCapitalNone},
      {Java_com_vostel_joe_JoeTextInput_setAllowedLineBreak,
       Java_com_vostel_joe_JoeTextInput_isAllowedLineBreak, kJoeMsgTextLineBreak, 0, 1},
  };
  // For each case: the getter first reads the default (old), one set sends exactly one message
  // with (value, old), the getter then reads value, and setting the same value again sends
  // nothing.
  for (const Case& c : cases) {
    const auto i = &c - cases;
    EXPECT_EQ(call(c.get, {peer_}), c.old) << "case " << i;
    gOwn.clear();
    call(c.set, {peer_, word(c.value)});
    EXPECT_EQ(gOwn, (std::vector<Message>{{box_, c.code, {c.value, c.old}}})) << "case " << i;
    EXPECT_EQ(call(c.get, {peer_}), c.value) << "case " << i;
    gOwn.clear();
    call(c.set, {peer_, word(c.value)});
    EXPECT_TRUE(gOwn.empty()) << "case " << i << ": no change, no message";
  }
}

TEST_F(TextNativesTest, VerifyStringAcceptsEveryString) {
  // Both strings, one of them empty, are accepted with either second argument.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_verifyString, {peer_, string(1, "any *#\n text"), 0}), 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTextInput_verifyString, {peer_, string(1, ""), 2}), 1);
}

TEST_F(ToolkitFixture, TextConstantNatives) {
  std::vector<int32_t> values;
#define JOE_CALL_TEXT_CONSTANT(method, value) \
  values.push_back(call(Java_com_vostel_joe_JoeTextInput_##method, {}));
  // The macro expands to one call per entry of JOE_TEXT_CONSTANT_NATIVES, so values is in that
  // list's order.
  JOE_TEXT_CONSTANT_NATIVES(JOE_CALL_TEXT_CONSTANT)
#undef JOE_CALL_TEXT_CONSTANT
  EXPECT_EQ(values, (std::vector<int32_t>{0, 1, 2, 3, 4, 5, 0, 1, 2, 0x10008}));
}

// TextField and TextBox find their content field; the glue reads it.
TEST_F(ToolkitFixture, TextComponentFieldsAreFoundAndRead) {
  struct Case {
    const char* className;
    void (*find)();
    VmWord (*read)(VmWord);
  };
  const Case cases[] = {
      {"javax/microedition/lcdui/TextField", Java_javax_microedition_lcdui_TextField_initIDs,
       lcduiText_textFieldComponent},
      {"javax/microedition/lcdui/TextBox", Java_javax_microedition_lcdui_TextBox_initIDs,
       lcduiText_textBoxComponent},
  };
  for (const Case& c : cases) {
    // initIDs answers 1 once the textComponent field is found on the class.
    EXPECT_EQ(call(c.find, {}), 1) << c.className;
    // Slot 0 gets an object of the class under test and slot 1 the TextComponent to store in it.
    object(0, c.className);
    object(1, "javax/microedition/lcdui/TextComponent");
    // Before the field is set, the glue reads a null reference.
    EXPECT_EQ(c.read(slot(0)), 0u) << c.className << ": null";
    vsNativeMethod_setObjectFieldByName("textComponent", "Ljavax/microedition/lcdui/TextComponent;", slot(0),
                                        slot(1));
    EXPECT_EQ(c.read(slot(0)), slot(1)) << c.className;
  }
}

// The check a TextComponent may hold: it records its arguments and refuses
// the constraint 7.
struct CheckCall {
  int32_t constraints;
  VmWord text;
};
std::vector<CheckCall> gChecks;
// Records each call and answers 0 only for constraint 7, 1 for any other.
int32_t refuseSeven(int32_t constraints, VmWord text) {
  gChecks.push_back({constraints, text});
  return constraints == 7 ? 0 : 1;
}

// TextComponent's fields: the stored check answers for new content (none
// stored: every text passes), and the peer's handle reads through it.
TEST_F(TextNativesTest, TextComponentCheckAndPeer) {
  ASSERT_EQ(call(Java_javax_microedition_lcdui_TextComponent_initIDs, {}), 1);
  object(2, "javax/microedition/lcdui/TextComponent");
  string(3, "abc");
  gChecks.clear();
  struct Case {
    LcduiTextCheck check;
    int32_t constraints;
    int32_t want;
    size_t calls;
  };
  const Case cases[] = {
      {nullptr, 7, 1, 0},      // none stored
      {refuseSeven, 7, 0, 1},  // the check's refusal
      {refuseSeven, 2, 1, 1},  // its acceptance
      {nullptr, 7, 1, 0},      // taken away again
  };
  // Cases in order: no check stored passes with no call; refuseSeven with 7 gives 0; with 2 gives
  // 1; clearing the check makes 7 pass again with no call.
  for (const Case& c : cases) {
    const auto i = &c - cases;
    gChecks.clear();
    lcduiText_setExtraCheck(slot(2), c.check);
    EXPECT_EQ(
        call(Java_javax_microedition_lcdui_TextComponent_checkExtra, {slot(2), word(c.constraints), slot(3)}),
        c.want)
        << "case " << i;
    ASSERT_EQ(gChecks.size(), c.calls) << "case " << i;
    if (c.calls != 0) {
      EXPECT_EQ(gChecks[0].constraints, c.constraints) << "case " << i;
      // The check gets the same reference word that was passed in slot 3.
      EXPECT_EQ(gChecks[0].text, slot(3)) << "case " << i << ": the string itself";
    }
  }
  // With no joeTextBox object stored, the handle reads as kJoeNoHandle; once one holding box_ in
  // joeHandle is stored, it reads box_.
  EXPECT_EQ(lcduiText_textBoxHandle(slot(2)), kJoeNoHandle) << "no peer";
  object(4, "com/vostel/joe/JoeTextBox");
  setInt(4, "joeHandle", box_);
  vsNativeMethod_setObjectFieldByName("joeTextBox", "Lcom/vostel/joe/JoeTextBox;", slot(2), slot(4));
  EXPECT_EQ(lcduiText_textBoxHandle(slot(2)), box_);
}

// StringItem's break: the characters from start whose widths sum to at
// most the width.
TEST_F(ToolkitFixture, StringItemCountsTheCharactersThatFit) {
  const auto font = static_cast<VmWord>(joeComponent_getDefaultFont());
  const uint16_t wim[] = {'W', 'i', 'm'};
  // "Wim" starts at index 1 of "aWim", so from start 1 a width of exactly all fits all 3
  // characters and all - 1 drops the last, giving 2.
  const int32_t all = joeFont_getCharsWidth(static_cast<int32_t>(font), wim, 3);
  string(1, "aWim");
  struct Case {
    VmWord text;
    int32_t start;
    int32_t width;
    int32_t want;
  };
  // A start at the length, past it or before 0, and a null text, all answer 0 instead of raising
  // an error.
  const Case cases[] = {
      {0, 0, 100, 0},            // null
      {slot(1), 4, 100, 0},      // start at the end
      {slot(1), 5, 100, 0},      // past it
      {slot(1), -1, 100, 0},     // before it
      {slot(1), 1, all, 3},      // the exact sum
      {slot(1), 1, all - 1, 2},  // one pixel short
      {slot(1), 1, 0, 0},
  };
  // A Font bound to no port font measures as the default font, also for
  // characters the port measures with the font itself.
  const uint16_t accents[] = {0xE9, 0xE9};
  const int32_t accentsWidth = joeFont_getCharsWidth(static_cast<int32_t>(font), accents, 2);
  string(2, "\u00e9\u00e9");
  // Font word -1 with the width of two "é" in the default font must count both, the same answer
  // the default font gives.
  EXPECT_EQ(call(Java_javax_microedition_lcdui_StringItem_charsFitting,
                 {static_cast<VmWord>(-1), slot(2), 0, static_cast<VmWord>(accentsWidth)}),
            2);
  for (const Case& c : cases) {
    EXPECT_EQ(call(Java_javax_microedition_lcdui_StringItem_charsFitting,
                   {font, c.text, static_cast<VmWord>(c.start), static_cast<VmWord>(c.width)}),
              c.want)
        << "case " << (&c - cases);
  }
}

}  // namespace text_natives_test
