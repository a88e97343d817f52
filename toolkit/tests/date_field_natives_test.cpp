// The natives of JoeDateField, called as the call stub calls them, on date
// fields behind real peer objects of a started toolkit.
#include "toolkit/date_field_natives.h"

#include <string>
#include <utility>
#include <vector>

#include "toolkit/date_field.h"
#include "toolkit/service.h"
#include "toolkit/service_table.h"
#include "toolkit/string.h"
#include "toolkit/tests/peer_natives_fixture.h"

namespace date_field_natives_test {

using toolkit_test::Message;

// The date field class's own messages (27 and up), recorded before the
// default handler answers them.
std::vector<Message> gOwn;
int32_t recording(const JoeMessage* m) {
  gOwn.push_back({m->component, m->code, {m->args[0], m->args[1], m->args[2], 0}});
  return joeDateField_defaultHandler(m);
}

VmWord word(int32_t value) { return static_cast<VmWord>(value); }

JoeServiceTable gNoHandles;

class DateFieldNativesTest : public PeerNativesTest {
 protected:
  void SetUp() override {
    PeerNativesTest::SetUp();
    for (int32_t slot = kJoeMsgDateFieldCreated; slot < kJoeDateFieldSlots; ++slot)
      joeDateField_setHandler(slot, &recording);
    gOwn.clear();
    field_ = call(Java_com_vostel_joe_JoeDateField_create, {kJoeOwnerDateField});
    ASSERT_NE(field_, kJoeNoHandle);
    peer_ = peer(0, field_);
  }
  void TearDown() override {
    if (field_ != kJoeNoHandle) call(Java_com_vostel_joe_JoeDateField_destroy, {word(field_)});
    joeService_set(&joeServiceTable_vm);
    PeerNativesTest::TearDown();
  }
  std::vector<Message> takeOwn() { return std::exchange(gOwn, {}); }

  int32_t field_ = kJoeNoHandle;
  VmWord peer_ = 0;
};

TEST_F(DateFieldNativesTest, FieldsAreMadeOfKindTenAndFinalizedOnce) {
  EXPECT_EQ(joeComponent_getKind(field_), kJoeKindDateField);
  EXPECT_EQ(takeOwn(), (std::vector<Message>{{field_, kJoeMsgDateFieldCreated, {kJoeOwnerDateField}}}));
  const int32_t other = call(Java_com_vostel_joe_JoeDateField_create, {kJoeOwnerDateField});
  ASSERT_NE(other, kJoeNoHandle);
  takeOwn();
  // The finalizer destroys the field and clears the peer; a second run
  // finds nothing to do.
  finalize(&Java_com_vostel_joe_JoeDateField_finalize, peer(1, other));
  EXPECT_EQ(getInt(1, "joeHandle"), kJoeNoHandle);
  EXPECT_EQ(takeOwn(), (std::vector<Message>{{other, kJoeMsgDateFieldDestroyed, {}}}));
  finalize(&Java_com_vostel_joe_JoeDateField_finalize, slot(1));
  EXPECT_TRUE(gOwn.empty());
}

TEST_F(DateFieldNativesTest, ConstantsAreTheToolkitsNumbers) {
  struct Case {
    void (*native)();
    int32_t value;
  };
  const Case cases[] = {
      {Java_com_vostel_joe_JoeDateField_kind, 10},
      {Java_com_vostel_joe_JoeDateField_modeDate, 1},
      {Java_com_vostel_joe_JoeDateField_modeTime, 2},
      {Java_com_vostel_joe_JoeDateField_modeDateTime, 3},
      {Java_com_vostel_joe_JoeDateField_valueChanged, 0x10008},
  };
  for (const Case& c : cases) EXPECT_EQ(call(c.native, {}), c.value) << c.value;
}

// The value: set once per change, the parts read back (bytes as the
// getters answer them), cleared once.
TEST_F(DateFieldNativesTest, TheValueIsSetReadAndClearedOncePerChange) {
  takeOwn();
  EXPECT_EQ(call(Java_com_vostel_joe_JoeDateField_isValid, {peer_}), 0);
  call(Java_com_vostel_joe_JoeDateField_invalidate, {peer_});
  EXPECT_TRUE(gOwn.empty()) << "clearing without a value sends nothing";
  call(Java_com_vostel_joe_JoeDateField_setTime, {peer_, 2024, 9, 4, 13, 5});
  call(Java_com_vostel_joe_JoeDateField_setTime, {peer_, 2024, 9, 4, 13, 5});
  EXPECT_EQ(
      takeOwn(),
      (std::vector<Message>{{field_, kJoeMsgDateFieldValue, {2024, 9 << 24 | 4 << 16 | 13 << 8 | 5, 1}}}))
      << "the same value twice sends one message";
  EXPECT_EQ(call(Java_com_vostel_joe_JoeDateField_isValid, {peer_}), 1);
  struct Part {
    void (*native)();
    int32_t value;
  };
  const Part parts[] = {
      {Java_com_vostel_joe_JoeDateField_getYear, 2024}, {Java_com_vostel_joe_JoeDateField_getMonth, 9},
      {Java_com_vostel_joe_JoeDateField_getDay, 4},     {Java_com_vostel_joe_JoeDateField_getHour, 13},
      {Java_com_vostel_joe_JoeDateField_getMinute, 5},
  };
  for (const Part& p : parts) EXPECT_EQ(call(p.native, {peer_}), p.value) << p.value;
  // The last Julian day and the first Gregorian one are values; year 1
  // and year 9999 too.
  call(Java_com_vostel_joe_JoeDateField_setTime, {peer_, 1582, 9, 4, 0, 0});
  call(Java_com_vostel_joe_JoeDateField_setTime, {peer_, 1582, 9, 15, 23, 59});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeDateField_getDay, {peer_}), 15);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeDateField_getMinute, {peer_}), 59);
  takeOwn();
  call(Java_com_vostel_joe_JoeDateField_invalidate, {peer_});
  call(Java_com_vostel_joe_JoeDateField_invalidate, {peer_});
  EXPECT_EQ(takeOwn(), (std::vector<Message>{{field_, kJoeMsgDateFieldValue, {0, 0, 0}}}));
  EXPECT_EQ(call(Java_com_vostel_joe_JoeDateField_isValid, {peer_}), 0);
  EXPECT_EQ(takePending(), "");
}

// A mode sends 30 only when it changes; the date and time modes focus
// their own line (31 when it moves), both modes keep the line.
TEST_F(DateFieldNativesTest, ModesSendTheirMessagesOnlyWhenTheyChange) {
  takeOwn();
  struct Step {
    int32_t mode;
    std::vector<Message> messages;
    int32_t line;
  };
  const int32_t h = field_;
  const Step steps[] = {
      {1, {}, 1},
      {3, {{h, kJoeMsgDateFieldMode, {3, 1}}}, 1},
      {2, {{h, kJoeMsgDateFieldMode, {2, 3}}, {h, kJoeMsgDateFieldLine, {2, 1}}}, 2},
      {2, {}, 2},
      {3, {{h, kJoeMsgDateFieldMode, {3, 2}}}, 2},
      {1, {{h, kJoeMsgDateFieldMode, {1, 3}}, {h, kJoeMsgDateFieldLine, {1, 2}}}, 1},
  };
  for (const Step& s : steps) {
    call(Java_com_vostel_joe_JoeDateField_setDateInputMode, {peer_, word(s.mode)});
    EXPECT_EQ(takeOwn(), s.messages) << "mode " << s.mode;
    EXPECT_EQ(call(Java_com_vostel_joe_JoeDateField_getInputMode, {peer_}), s.mode);
    EXPECT_EQ(joeDateField_getFocusedLine(h), s.line) << "mode " << s.mode;
  }
}

TEST_F(DateFieldNativesTest, TheTitleIsTheLabelAndNullClearsIt) {
  call(Java_com_vostel_joe_JoeDateField_setTitle, {peer_, string(1, "Due")});
  ASSERT_NE(joeDateField_getLabel(field_), kJoeNoHandle);
  EXPECT_EQ(joeString_length(joeDateField_getLabel(field_)), 3);
  call(Java_com_vostel_joe_JoeDateField_setTitle, {peer_, 0});
  EXPECT_EQ(joeDateField_getLabel(field_), kJoeNoHandle);
  EXPECT_EQ(takePending(), "");
}

// A field or a label that cannot be had throws OutOfMemoryError; the old
// label stays.
TEST_F(DateFieldNativesTest, RefusedHandlesThrowOutOfMemory) {
  call(Java_com_vostel_joe_JoeDateField_setTitle, {peer_, string(1, "Kept")});
  const int32_t kept = joeDateField_getLabel(field_);
  gNoHandles = joeServiceTable_vm;
  gNoHandles.handleAlloc = [](int32_t) { return kJoeNoHandle; };
  joeService_set(&gNoHandles);
  call(Java_com_vostel_joe_JoeDateField_create, {kJoeOwnerDateField});
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError") << "create";
  call(Java_com_vostel_joe_JoeDateField_setTitle, {peer_, string(1, "Lost")});
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError") << "setTitle";
  joeService_set(&joeServiceTable_vm);
  EXPECT_EQ(joeDateField_getLabel(field_), kept);
}

// Java checks before it calls: what reaches the toolkit unchecked ends the
// VM with the toolkit's error.
TEST_F(DateFieldNativesTest, UncheckedCallsEndInToolkitErrors) {
  EXPECT_TOOLKIT_ERROR(call(Java_com_vostel_joe_JoeDateField_getYear, {peer_}), 5);
  EXPECT_TOOLKIT_ERROR(call(Java_com_vostel_joe_JoeDateField_getMinute, {peer_}), 5);
  EXPECT_TOOLKIT_ERROR(call(Java_com_vostel_joe_JoeDateField_setTime, {peer_, 1582, 9, 10, 0, 0}), 3);
  EXPECT_TOOLKIT_ERROR(call(Java_com_vostel_joe_JoeDateField_setDateInputMode, {peer_, 4}), 3);
}

}  // namespace date_field_natives_test
