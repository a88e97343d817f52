// The connection framework's natives: the protocol registry through its
// Java strings, the checker look-up, the trust query and the event
// thread's buffer size.
#include "natives/connection_natives.h"

#include "natives/tests/rms_natives_fixture.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/services/connection/url_checker.h"
#include "vm/services/lifecycle/lifecycle_state.h"

namespace {

// Runs each test on empty protocol and checker registries, so entries made by one test are never
// seen by the next.
class ConnectionNativesTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    // Cleared after the base setup and again before its teardown, since the registries outlive a
    // single test.
    vsConnection_resetRegistries();
  }
  void TearDown() override {
    vsConnection_resetRegistries();
    RmsNativesTest::TearDown();
  }
  // Passes the scheme as a Java string in slot 0 and reads the returned reference back as text; an
  // unregistered scheme reads as "(null)".
  static std::string lookUp(const std::string& scheme) {
    return text(static_cast<VmRef>(
        call(Java_com_vostel_io_GenericConnection_nativeGetProtocolName, {string(0, scheme)})));
  }
  // Returns the native's result: 1 when the pair is entered, 0 when it is refused.
  static int32_t enter(const std::string& scheme, const std::string& className) {
    return call(Java_com_vostel_io_GenericConnection_nativeSetProtocolName,
                {string(0, scheme), string(1, className)});
  }
};

// A scheme registers once: a second entry under the same name, in any letter case, returns 0 and
// keeps the first class. Lookups ignore case too, but only whole names match, so "sock" and ""
// find nothing. A null scheme or class name is refused with 0 and adds no entry, and no call
// leaves an exception pending.
TEST_F(ConnectionNativesTest, SchemesRegisterOnceAndAreFoundInAnyCase) {
  EXPECT_EQ(lookUp("socket"), "(null)");
  EXPECT_EQ(enter("socket", "jp.co.orvex.cldc.io.j2me.socket.SocketConnectionFactory"), 1);
  EXPECT_EQ(enter("socket", "other.Class"), 0) << "the same scheme twice";
  EXPECT_EQ(enter("Socket", "other.Class"), 0) << "the same scheme in another case";
  EXPECT_EQ(lookUp("SOCKET"), "jp.co.orvex.cldc.io.j2me.socket.SocketConnectionFactory");
  EXPECT_EQ(lookUp("socket"), "jp.co.orvex.cldc.io.j2me.socket.SocketConnectionFactory");
  EXPECT_EQ(lookUp("sock"), "(null)");
  EXPECT_EQ(lookUp(""), "(null)");
  EXPECT_EQ(call(Java_com_vostel_io_GenericConnection_nativeGetProtocolName, {0}), 0);
  EXPECT_EQ(call(Java_com_vostel_io_GenericConnection_nativeSetProtocolName, {0, string(1, "a.B")}), 0);
  EXPECT_EQ(call(Java_com_vostel_io_GenericConnection_nativeSetProtocolName, {string(0, "x"), 0}), 0);
  EXPECT_EQ(lookUp("x"), "(null)") << "a refused pair leaves no entry";
  EXPECT_EQ(takePending(), "");
}

TEST_F(ConnectionNativesTest, CheckerTrustAndBufferSize) {
  EXPECT_EQ(call(Java_com_vostel_io_URLChecker_nativeGetCheckerClassName, {}), 0) << "none registered";
  vsURLChecker_registerClassName("jp.co.orvex.cldc.io.MIDPURLChecker");
  EXPECT_EQ(text(static_cast<VmRef>(call(Java_com_vostel_io_URLChecker_nativeGetCheckerClassName, {}))),
            "jp.co.orvex.cldc.io.MIDPURLChecker");
  // The trust flag is VM state, so its value is saved here and restored after the loop.
  const int32_t trust = vsVm_getTrustedFlag();
  for (int32_t flag : {0, 1, 2}) {
    vsVm_setTrustedFlag(flag);
    // Only flag 1 reads as trusted; 0 and 2 both give 0.
    EXPECT_EQ(call(Java_jp_co_orvex_cldc_io_MIDPURLChecker_nativeIsTrusted, {}), flag == 1 ? 1 : 0) << flag;
  }
  vsVm_setTrustedFlag(trust);
  EXPECT_EQ(call(Java_jp_co_orvex_cldc_micro_event_ConnectionEventThread_getBufferSize, {}), 6);
}

}  // namespace
