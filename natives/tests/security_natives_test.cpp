// The security natives over the test port's stand-ins (a device without a
// policy): what they refuse before the port, what reaches the port and the
// platform functions, and their fixed answers.
#include "natives/security_natives.h"

#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "port/vm_sync.h"
#include "tools/testport/test_port.h"
#include "vm/core/natives/midlet_hooks.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/events/event_thread_natives.h"
#include "vm/services/lifecycle/lifecycle_state.h"

namespace {

using SecurityNativesTest = RmsNativesTest;

// Holds the eight words that the dialog routine is called with.
std::vector<int32_t> gRecord;

// Copies exactly eight words from the record the native passes.
void recordRoutine(const int32_t* record) { gRecord.assign(record, record + 8); }

TEST_F(SecurityNativesTest, FactoriesNameTheImplementations) {
  EXPECT_EQ(text(static_cast<VmRef>(call(Java_com_vostel_security_SecurityManager_getImplClassName, {}))),
            "com.vostel.security.midp20.SecurityManagerImpl");
  EXPECT_EQ(text(static_cast<VmRef>(call(Java_com_vostel_security_UserConfirmDialog_getImplClassName, {}))),
            "com.vostel.security.midp20.UserConfirmDialogImpl");
  // With no policy, the port reports no permissions.
  EXPECT_EQ(call(Java_com_vostel_security_PermissionFactory_nativeGetNumPermissions, {}), 0) << "no policy";
  EXPECT_EQ(call(Java_com_vostel_security_PermissionFactory_nativeInitialize, {}), 0xDEAD);
  EXPECT_EQ(takePending(), "");
}

// Bad arguments are refused before the port: the stand-ins would answer -1,
// which ends the VM.
TEST_F(SecurityNativesTest, ArgumentsRefusedBeforeThePort) {
  // A null argument String is refused as IllegalArgumentException, and a null choices array as
  // NullPointerException.
  call(Java_com_vostel_security_DefaultPermission_nativeGetMessage, {0, 0});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
  call(Java_com_vostel_security_DefaultPermission_nativeGetExclusiveChoices, {0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  // Arrays of 0 and 1 elements are both refused with an index exception.
  for (int32_t length : {0, 1}) {
    rms_test::gSlots[0] = vsNativeMethod_newStringArray(length);
    ASSERT_NE(rms_test::gSlots[0], 0u);
    call(Java_com_vostel_security_DefaultPermission_nativeGetExclusiveChoices, {rms_test::gSlots[0]});
    EXPECT_EQ(takePending(), "java/lang/ArrayIndexOutOfBoundsException") << length;
  }
}

TEST_F(SecurityNativesTest, UnstoredSettingsWarnAndTheRunGoesOn) {
  vsTestPort_startCapture();
  // Ending a modify run answers -1 when the settings cannot be stored. The run still goes on, with
  // a warning in the trace.
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeEndModifyStates, {}), -1);
  EXPECT_EQ(call(Java_com_vostel_security_DefaultPermission_nativeBeginModifyStates, {}), 0);
  call(Java_com_vostel_security_UserConfirmDialog_interrupted, {});
  const std::string trace = vsTestPort_stopCapture().trace;
  EXPECT_NE(trace.find("[permission] the settings could not be stored; they hold for this run\n"),
            std::string::npos)
      << trace;
  EXPECT_NE(trace.find("[permission] InterruptedException occurred in Permission Confirmation Dialog.\n"),
            std::string::npos)
      << trace;
  EXPECT_EQ(takePending(), "");
}

TEST_F(SecurityNativesTest, DialogSupportReachesThePlatform) {
  vsTestPort_startCapture();
  call(Java_com_vostel_security_midp20_UserConfirmDialogImpl_lockVideo, {});
  call(Java_com_vostel_security_midp20_UserConfirmDialogImpl_unlockVideo, {});
  // Lock and unlock each reach the platform's video function once.
  EXPECT_EQ(vsTestPort_stopCapture().trace, "JkVideoLock()\nJkVideoUnlock(1)\n");

  gRecord.clear();
  // The routine's address goes in as the ninth argument word.
  const VmWord routine = vsWord_fromPointer(reinterpret_cast<const void*>(&recordRoutine));
  call(Java_com_vostel_security_midp20_UserConfirmDialogImpl_callNativeRoutine,
       {1, 2, 3, 4, 5, 6, 7, 8, routine});
  // Worked example: arguments 1..8 reach the routine as 8,1,3,4,5,6,7,2. The eighth and second
  // swap places and the rest stay put.
  EXPECT_EQ(gRecord, (std::vector<int32_t>{8, 1, 3, 4, 5, 6, 7, 2}));
  gRecord.clear();
  // A zero routine word calls nothing.
  call(Java_com_vostel_security_midp20_UserConfirmDialogImpl_callNativeRoutine, {1, 2, 3, 4, 5, 6, 7, 8, 0});
  EXPECT_TRUE(gRecord.empty()) << "no routine";

  // Input events go to the dialog's queues while its mode is on.
  call(Java_com_vostel_security_UserConfirmDialog_enterDialogMode, {});
  EXPECT_EQ(vsEventQueueIds.dialogMode, 1);
  call(Java_com_vostel_security_UserConfirmDialog_leaveDialogMode, {});
  EXPECT_EQ(vsEventQueueIds.dialogMode, 0);

  ASSERT_TRUE(VmSyncCreate());
  // Every queue id is -1 except the last, which is 0. The VM is marked running before the UI queue
  // is made, and the queue's id comes back in the current thread's result word.
  vsEventQueueIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
  vsK6Event_initialize();
  vsVmState().running = 1;
  Java_com_vostel_micro_event_UiEventThread_initEventQueue();
  const int32_t ui = static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow);
  ASSERT_GT(ui, 0);
  const struct {
    void (*native)();
    uint32_t word0;
    uint32_t code;  // word 3 of a call, 0 for a one-word event
  } cases[] = {
      {Java_com_vostel_security_midp20_UserConfirmDialogImpl_wake, kVsEventCallback, kVsSyncWake},
      {Java_com_vostel_security_midp20_UserConfirmDialogImpl_displaySwitchOn, kVsEventDisplayOn, 0},
      {Java_com_vostel_security_midp20_UserConfirmDialogImpl_displaySwitchOff, kVsEventDisplayOff, 0},
  };
  // Wake posts a call event of kVsSyncCallWords words with kVsSyncWake in word 3. The two display
  // switches each post a single word.
  for (const auto& c : cases) {
    call(c.native, {});
    int32_t count = 0;
    const uint32_t* words = vsK6Event_getNextEvent(ui, &count);
    ASSERT_NE(words, nullptr) << c.word0;
    EXPECT_EQ(words[0], c.word0);
    if (c.code != 0) {
      ASSERT_EQ(count, kVsSyncCallWords);
      EXPECT_EQ(words[3], c.code);
    } else {
      EXPECT_EQ(count, 1);
    }
  }
  // Running is cleared before the sync object goes away, the reverse of setup.
  vsVmState().running = 0;
  VmSyncDelete();
  EXPECT_EQ(takePending(), "");
}

// Whether a change is pending depends on more than whether mask and known differ. 2|16 against 0
// is pending, but 1|16 against 0 is not, and neither is 2|16 against 16.
TEST_F(SecurityNativesTest, StateQueries) {
  struct Case {
    int32_t mask;
    int32_t known;
    int32_t pending;
  } cases[] = {
      {0, 0, 0},      {1 | 2, 0, 0},     {2 | 16, 0, 1}, {2 | 16, 16, 0},
      {4 | 64, 0, 1}, {8 | 112, 112, 0}, {1 | 16, 0, 0}, {4, 64, 1},
  };
  for (const Case& c : cases) {
    // 0x7F clears bits 0..6, so the previous case's mask does not carry into this one.
    vsVmState_updateMask(0x7F, 0);
    vsVmState_updateMask(c.mask, 1);
    EXPECT_EQ(call(Java_com_vostel_security_UserConfirmDialog_getStateMask, {}), c.mask);
    EXPECT_EQ(
        call(Java_com_vostel_security_UserConfirmDialog_isStateChangePending, {static_cast<VmWord>(c.known)}),
        c.pending)
        << c.mask << "/" << c.known;
  }
  for (int32_t started : {0, 1}) {
    vsVmState_updateMask(0x7F, 0);
    // With bit 16 set, a pause request pauses the app only when bit 1 is also set.
    vsVmState_updateMask(started | 16, 1);
    vsVmState_setAppPaused(0);
    call(Java_com_vostel_security_UserConfirmDialog_pauseOnRequest, {});
    EXPECT_EQ(vsVmState_getAppPaused(), started);
  }
  vsVmState_updateMask(0x7F, 0);
  vsVmState_setAppPaused(0);

  // Flag 2 tells the two isTrusted natives apart: the dialog's answers 1 only for flag 1, while
  // the declared permissions' answers 1 for any nonzero flag.
  for (int32_t word : {0, 1, 2}) {
    vsVm_setTrustedFlag(word);
    EXPECT_EQ(call(Java_com_vostel_security_midp20_UserConfirmDialogImpl_isTrusted, {}), word == 1 ? 1 : 0)
        << word;
    EXPECT_EQ(call(Java_com_vostel_security_midp20_DeclaredPermissions_isTrusted, {}), word != 0 ? 1 : 0)
        << word;
  }
  vsVm_setTrustedFlag(0);
  // A null property name raises NullPointerException.
  call(Java_com_vostel_security_midp20_DeclaredPermissions_nativeGetAppProperty, {0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
}

}  // namespace
