// The display manager's glue: the access-class table, the null-displayable
// list, and the natives of ScreenOption, OnScreenGraphics, UIGraphics and
// DisplayManager over the test port's screen, and the MIDlet selector's
// flags.
#include "natives/display_manager.h"

#include <cstring>
#include <string>

#include "natives/midlet_selector_natives.h"
#include "natives/tests/parameter_call.h"
#include "tools/testport/test_port.h"
#include "tools/testport/test_port_screen.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/natives/native_fields.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace {

#define MANAGER(name) Java_javax_microedition_lcdui_DisplayManager_##name

class DisplayManagerTest : public ParameterCallTest {};

// Names are copied: the caller frees its own at once (the sanitizer tree
// catches a kept pointer).
TEST_F(DisplayManagerTest, AccessClassTable) {
  vsTestPort_startCapture();
  EXPECT_EQ(vsMidp2DispManager_registerAccessClass(nullptr), -1);
  for (int32_t i = 1; i <= kVsAccessClassSlots; ++i) {
    auto* name = new std::string("app/Access" + std::to_string(i));
    EXPECT_EQ(vsMidp2DispManager_registerAccessClass(name->c_str()), i) << *name;
    delete name;
    if (i == 2) {
      EXPECT_EQ(vsMidp2DispManager_registerAccessClass("app/Access2"), -1) << "a repeat";
    }
  }
  EXPECT_EQ(vsMidp2DispManager_registerAccessClass("app/Access6"), -1) << "the sixth";
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "[vsMidp2DispManager_registerAccessClass] className is NULL.\n"
            "[vsMidp2DispManager_registerAccessClass] already registered.(app/Access2)\n"
            "[vsMidp2DispManager_registerAccessClass] table is full.(5)\n");
  EXPECT_EQ(vsMidp2DispManager_getAccessClassCount(), kVsAccessClassSlots);
  EXPECT_STREQ(vsMidp2DispManager_getAccessClass(0), "app/Access1");
  EXPECT_STREQ(vsMidp2DispManager_getAccessClass(4), "app/Access5");
  EXPECT_EQ(vsMidp2DispManager_getAccessClass(5), nullptr) << "index == count, table full";
  EXPECT_EQ(vsMidp2DispManager_getAccessClass(-1), nullptr);

  EXPECT_EQ(invoke(MANAGER(nGetAccessClassCount), {0}), kVsAccessClassSlots);
  EXPECT_EQ(text(static_cast<VmRef>(invoke(MANAGER(nGetAccessClass), {0, 3}))), "app/Access4");
  invoke(MANAGER(nGetAccessClass), {0, 5});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
}

TEST_F(DisplayManagerTest, AccessClassAtCountIsNullWhenNotFull) {
  EXPECT_EQ(vsMidp2DispManager_registerAccessClass("app/Only"), 1);
  EXPECT_EQ(vsMidp2DispManager_getAccessClass(1), nullptr);
  invoke(MANAGER(nGetAccessClass), {0, 1});
  EXPECT_EQ(takePending(), "java/lang/IllegalArgumentException");
}

// The list starts with NullDisplayable; added classes count once loaded
// and initialised (the fixture initialises no class, so the primitive
// array class "[I" stands for one), removed ones no more; a null object
// always counts.
TEST_F(DisplayManagerTest, NullDisplayableList) {
  EXPECT_FALSE(vsMidp2DispManager_hasNullDisplayableList());
  VmRef object = 0;
  EXPECT_TRUE(vsMidp2DispManager_isNullDisplayable(&object)) << "null object";
  keep(0, vsJavaHeap_newIntArray(3));
  EXPECT_FALSE(vsMidp2DispManager_isNullDisplayable(&rms_test::gSlots[0])) << "no list yet";

  EXPECT_EQ(vsMidp2DispManager_createNullDisplayableList(), 0);
  EXPECT_TRUE(vsMidp2DispManager_hasNullDisplayableList());
  EXPECT_EQ(vsMidp2DispManager_createNullDisplayableList(), 0) << "made once";
  EXPECT_FALSE(vsMidp2DispManager_isNullDisplayable(&rms_test::gSlots[0]));

  auto* name = new std::string("[I");
  EXPECT_EQ(vsMidp2DispManager_addNullDisplayable(name->c_str()), 0);
  delete name;
  EXPECT_EQ(vsMidp2DispManager_addNullDisplayable("not/a/LoadedClass"), 0);
  EXPECT_TRUE(vsMidp2DispManager_isNullDisplayable(&rms_test::gSlots[0])) << "an int[], listed";
  keep(1, string(1, "text"));
  EXPECT_FALSE(vsMidp2DispManager_isNullDisplayable(&rms_test::gSlots[1])) << "a String, not listed";
  vsMidp2DispManager_removeNullDisplayable("[I");
  EXPECT_FALSE(vsMidp2DispManager_isNullDisplayable(&rms_test::gSlots[0])) << "removed";
  vsMidp2DispManager_removeNullDisplayable("[I");  // no longer there: nothing
  EXPECT_EQ(takePending(), "");
}

TEST_F(DisplayManagerTest, ScreenNatives) {
  vsTestScreen_reset(240, 294, TestScreenFailure::None);
  vsTestPort_startCapture();
  invoke(Java_javax_microedition_lcdui_OnScreenGraphics_nLock, {0});
  invoke(Java_javax_microedition_lcdui_OnScreenGraphics_nUnlock, {0, 1});
  invoke(Java_javax_microedition_lcdui_OnScreenGraphics_nUnlock, {0, 0});
  const struct { int32_t a, b; } notes[] = {{0, 5}, {3, 1}, {0x7FFFFFFF, 0}};
  for (const auto& n : notes) invoke(MANAGER(nNotify), {0, word(n.a), word(n.b)});
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkVideoLock()\nJkVideoUnlock(1)\nJkVideoUnlock(0)\n"
            "JkVideoNotifyStub(0)\nJkVideoNotifyStub(3)\nJkVideoNotifyStub(2147483648)\n");
  EXPECT_EQ(invoke(Java_javax_microedition_lcdui_ScreenOption_nIsAvailable, {0}), 0);
  vsTestPort_startCapture();
  const struct { int32_t type, sounded; } alerts[] = {{0, 1}, {4, 1}, {5, 0}, {-1, 0}};
  for (const auto& a : alerts) {
    EXPECT_EQ(invoke(Java_javax_microedition_lcdui_AlertType_nPlaySound, {0, word(a.type)}), a.sounded)
        << a.type;
  }
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkDevicePlayAlertSound(0)\nJkDevicePlayAlertSound(4)\nJkDevicePlayAlertSound(5)\n"
            "JkDevicePlayAlertSound(-1)\n");
}

// A run that ends while a paint pass holds the screen (its thread cut off
// between lock and unlock) gives the lock back when the VM stops: the
// screen's owner tears the screen down under that lock afterwards. Only
// the locks still held are given back, once.
TEST_F(DisplayManagerTest, ScreenLocksHeldAtTheEndAreGivenBack) {
  vsTestScreen_reset(240, 294, TestScreenFailure::None);
  vsVmHooks_reset();
  vsTestPort_startCapture();
  for (int32_t i = 0; i < 3; ++i) invoke(Java_javax_microedition_lcdui_OnScreenGraphics_nLock, {0});
  invoke(Java_javax_microedition_lcdui_OnScreenGraphics_nUnlock, {0, 1});
  vsVmHooks_call(VsVmHookKind::Stopped);
  vsVmHooks_call(VsVmHookKind::Stopped);
  EXPECT_EQ(vsTestPort_stopCapture().trace,
            "JkVideoLock()\nJkVideoLock()\nJkVideoLock()\nJkVideoUnlock(1)\n"
            "JkVideoUnlock(0)\nJkVideoUnlock(0)\n");
  EXPECT_EQ(vsTestScreen_lockCount(), vsTestScreen_unlockCount());
  vsVmHooks_reset();
}

TEST_F(DisplayManagerTest, MidletStateAndUIGraphics) {
  const VmRef midlet = instance(1, "javax/microedition/midlet/MIDlet");
  vsNativeMethod_setFieldByName("_state", "I", midlet, 5);
  invoke(MANAGER(nInitialize), {0});
  EXPECT_EQ(invoke(MANAGER(nGetState), {0, slot(1)}), 5);
  invoke(MANAGER(nGetState), {0, 0});
  EXPECT_EQ(takePending(), "java/lang/NullPointerException");
  // The record holds the ids of the fields UIGraphics inherits from
  // Graphics, in the record's order.
  EXPECT_EQ(vsUIGraphics_getFieldRecord(), nullptr) << "nothing before the class asks";
  EXPECT_EQ(invoke(Java_javax_microedition_lcdui_UIGraphics_nInitialize, {0}), 0);
  EXPECT_EQ(takePending(), "");
  const int32_t* record = vsUIGraphics_getFieldRecord();
  ASSERT_NE(record, nullptr);
  const char* const names[kVsUIGraphicsFieldCount] = {
      "_nClipX", "_nClipY", "_nClipW", "_nClipH", "_nId", "_nOriginOffsetX", "_nOriginOffsetY"};
  for (int32_t i = 0; i < kVsUIGraphicsFieldCount; ++i) {
    EXPECT_EQ(record[i],
              vsNativeMethod_getFieldIdByClassName(names[i], "I", "javax/microedition/lcdui/Graphics"))
        << names[i];
    EXPECT_NE(record[i], record[(i + 1) % kVsUIGraphicsFieldCount]) << names[i];
  }
}

// The selector's natives over its three flags: each step's flags after it
// (used, owed, active); owed is set by a suspend in between.
TEST_F(DisplayManagerTest, SelectorFlags) {
  const struct {
    const char* step;
    void (*native)();
    bool suspendBefore;
    int32_t used, owed, active;
  } steps[] = {
      {"first entry", Java_javax_microedition_midlet_MidletSelector_nEnter, true, 1, 1, 1},
      {"launch", Java_javax_microedition_midlet_MidletSelector_nLaunch, false, 1, 1, 0},
      {"idle A", Java_javax_microedition_midlet_MidletSelector_nIdleA, false, 1, 1, 0},
      {"idle B", Java_javax_microedition_midlet_MidletSelector_nIdleB, false, 1, 1, 0},
      {"entry again", Java_javax_microedition_midlet_MidletSelector_nEnter, false, 1, 0, 1},
  };
  vsVmState_setSelectorUsed(0);
  vsVmState_setResumeEventOwed(0);
  vsVmState_setSelectorActive(0);
  for (const auto& s : steps) {
    if (s.suspendBefore) vsVmState_setResumeEventOwed(1);
    invoke(s.native, {0});
    EXPECT_EQ(vsVmState_getSelectorUsed(), s.used) << s.step;
    EXPECT_EQ(vsVmState_getResumeEventOwed(), s.owed) << s.step;
    EXPECT_EQ(vsVmState_getSelectorActive(), s.active) << s.step;
  }
}

}  // namespace
