// The permission natives over the permission port and the shipped
// policies: texts as Java Strings, the exclusive choices into their array,
// and the end of the VM on a port failure.
#include <string>

#include "natives/security_natives.h"
#include "natives/tests/rms_natives_fixture.h"
#include "port/midp20_permission.h"
#include "storage/policy.h"
#include "storage/tests/storage_fixture.h"
#include "vm/core/natives/native_method.h"

namespace {

// Each test brings up the file system, then the domain, then the permission states. Teardown
// undoes them in reverse order.
class SecurityNativesPortTest : public RmsNativesTest {
 protected:
  void SetUp() override {
    RmsNativesTest::SetUp();
    ASSERT_EQ(ojfs_init(), 0);
    ASSERT_EQ(ojms_loadDomain(0, 2), 0);
    ASSERT_EQ(JkMidp20PermissionInitStates(), 0);
  }
  void TearDown() override {
    JkMidp20PermissionFiniStates();
    ojms_unloadDomain();
    ojfs_fini();
    RmsNativesTest::TearDown();
  }
  // A String of the characters (NULs included) kept in slot i.
  static VmWord unitString(uint32_t i, const std::string& text) {
    // Each char becomes one UTF-16 unit and the length is passed explicitly, so embedded NULs stay
    // in the String.
    const std::u16string units(text.begin(), text.end());
    vsNativeMethod_newStringInHandle(reinterpret_cast<const uint16_t*>(units.data()),
                                     static_cast<int32_t>(units.size()), &rms_test::gSlots[i]);
    EXPECT_NE(rms_test::gSlots[i], 0u);
    return rms_test::gSlots[i];
  }
  static std::string result(void (*native)(), std::initializer_list<VmWord> arguments) {
    return text(static_cast<VmRef>(call(native, arguments)));
  }
  CeDeviceRoot root_;
};

TEST_F(SecurityNativesPortTest, TextsComeBackAsStrings) {
  // The port reports 18 permissions, and index 16 is the SMS send permission.
  EXPECT_EQ(call(Java_com_vostel_security_PermissionFactory_nativeGetNumPermissions, {}), 18);
  EXPECT_EQ(result(Java_com_vostel_security_PermissionFactory_nativeGetPermissionName, {16}),
            "javax.wireless.messaging.sms.send");
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeGetState, {0}), 0x202);
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeGetInteractionModes, {0}), 0xE);
  EXPECT_NE(result(Java_com_vostel_security_DefaultPermission_nativeGetTitle, {0}), "");

  // The message is made at its exact length, however long its arguments.
  const std::string longArgument(300, 'L');
  // The argument String is split at NULs. The message uses the second to fourth parts and ignores
  // the first, so "A0\0A1\0A2\0A3" fills in A1, A2 and A3. Missing parts, as with the empty
  // String, read as empty text.
  struct Case {
    std::string arguments;
    std::string message;
  } cases[] = {
      {std::string("A0") + '\0' + "A1" + '\0' + "A2" + '\0' + "A3",
       "A1 is trying to send message(s) to A2. The number of segment(s) is A3"},
      {std::string("x") + '\0' + longArgument + '\0' + longArgument,
       longArgument + " is trying to send message(s) to " + longArgument + ". The number of segment(s) is "},
      {"", " is trying to send message(s) to . The number of segment(s) is "},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(
        result(Java_com_vostel_security_DefaultPermission_nativeGetMessage, {16, unitString(1, c.arguments)}),
        c.message)
        << c.arguments.size();
    EXPECT_EQ(takePending(), "");
  }
}

TEST_F(SecurityNativesPortTest, ExclusiveChoicesFillTheArray) {
  // Setting state 0x201 answers 0 for permission 7 and 2 for permission 0. After the 2, the test
  // reads the alert texts and exclusive choices.
  ASSERT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeSetState, {7, 0x201}), 0);
  ASSERT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeSetState, {0, 0x201}), 2);
  EXPECT_EQ(result(Java_com_vostel_security_DefaultPermission_nativeGetAlertTitle, {}), "Warning!");
  EXPECT_EQ(result(Java_com_vostel_security_DefaultPermission_nativeGetAlertMessage, {}),
            "One of the following needs to be set to Session.");
  // A three-element array: the two choices fill elements 0 and 1, and element 2 stays null.
  rms_test::gSlots[2] = vsNativeMethod_newStringArray(3);
  ASSERT_NE(rms_test::gSlots[2], 0u);
  call(Java_com_vostel_security_DefaultPermission_nativeGetExclusiveChoices, {rms_test::gSlots[2]});
  EXPECT_EQ(takePending(), "");
  EXPECT_EQ(text(vsNativeMethod_getObjectArrayElement(rms_test::gSlots[2], 0)), "Use Network");
  EXPECT_EQ(text(vsNativeMethod_getObjectArrayElement(rms_test::gSlots[2], 1)), "Auto Invocation");
  EXPECT_EQ(text(vsNativeMethod_getObjectArrayElement(rms_test::gSlots[2], 2)), "(null)");
  // Choosing index 1 moves permission 0 to 0x211, while permission 7 then reads 0x202.
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeSetExclusiveChoice, {1}), 0);
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeGetState, {0}), 0x211);
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeGetState, {7}), 0x202);
}

using SecurityNativesDeathTest = SecurityNativesPortTest;

TEST_F(SecurityNativesDeathTest, PortFailuresEndTheVm) {
  // The threadsafe style re-runs the test binary for each death, so the child starts as a fresh
  // process instead of a fork of this one.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  // Index 18 is one past the last of the 18 permissions, so the port fails and the native ends the
  // VM with the message. The parentheses are escaped because the message is matched as a regular
  // expression.
  struct Case {
    void (*native)();
    std::initializer_list<VmWord> arguments;
    const char* message;
  } cases[] = {
      {Java_com_vostel_security_DefaultPermission_nativeGetState,
       {18},
       "JkMidp20PermissionGetState\\(\\) was failed"},
      {Java_com_vostel_security_DefaultPermission_nativeSetState,
       {18, 0x201},
       "JkMidp20PermissionSetState\\(\\) was failed"},
      {Java_com_vostel_security_DefaultPermission_nativeSetExclusiveChoice,
       {0},
       "JkMidp20PermissionSetExclusiveChoice\\(\\) was failed"},
      {Java_com_vostel_security_PermissionFactory_nativeGetPermissionName,
       {18},
       "JkMidp20PermissionGetPermissionName\\(\\) was failed"},
  };
  for (const Case& c : cases) {
    EXPECT_DEATH(call(c.native, c.arguments), c.message);
  }
}

}  // namespace
