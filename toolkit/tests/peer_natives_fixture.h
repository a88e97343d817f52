// Peer natives on real peer objects: the widget fixture with a started
// toolkit (the handle field found) and the recording listener; JoeContainer
// objects stand for any peer, each holding the handle it is given.
#pragma once

#include "toolkit/component_natives.h"
#include "toolkit/tests/widget_fixture.h"
#include "vm/services/lifecycle/vm_hooks.h"

class PeerNativesTest : public WidgetFixture {
 protected:
  void SetUp() override {
    WidgetFixture::SetUp();
    ASSERT_EQ(joeModules_finAll(), 0);
    vsVmHooks_reset();
    ASSERT_EQ(call(Java_com_vostel_joe_JoeComponent_startToolkit, {}), 1);
    joeEvent_setListener(&toolkit_test::recordEvent);
  }
  void TearDown() override {
    vsVmHooks_reset();
    WidgetFixture::TearDown();
  }
  // A peer object in slot i for the handle.
  static VmWord peer(uint32_t i, int32_t handle) {
    object(i, "com/vostel/joe/JoeContainer");
    setInt(i, "joeHandle", handle);
    return slot(i);
  }
  // Runs a finalize native on the object, as the collector does.
  static void finalize(void (*native)(), VmWord self) {
    rms_test::gStack[0] = self;
    vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&rms_test::gStack[0]);
    native();
    vsVmGlobals.nativeParameterPointer = 0;
  }
};
