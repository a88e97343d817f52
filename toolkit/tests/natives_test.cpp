// The toolkit's natives on real objects and the GUI event bridge on the
// VM's real queues.
#include <string>
#include <vector>

#include "port/vm_sync.h"
#include "toolkit/component_natives.h"
#include "toolkit/event_natives.h"
#include "toolkit/gui_event_bridge.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "tools/testport/test_port.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/events/event_thread_natives.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace natives_test {

class StartupTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    ASSERT_EQ(joeModules_finAll(), 0);
    vsVmHooks_reset();
  }
  void TearDown() override {
    vsVmHooks_reset();
    ToolkitFixture::TearDown();
  }
  static void expectStopped() {
    EXPECT_EQ(joeModules_word1(), 0u);
    EXPECT_EQ(joeModules_word2(), 0u);
  }
};

TEST_F(StartupTest, StartsRegistersTheHooksAndKeepsTheHandleFieldId) {
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_startToolkit, {}), 1);
  EXPECT_EQ(joeModules_word1(), 0x10000008u);
  EXPECT_EQ(joeModules_word2(), 0x7FFFF9FFu);
  EXPECT_EQ(joeEvent_getListener(), &joeBridge_listener);
  // The id reads joeHandle of a real peer object.
  object(0, "com/vostel/joe/JoeComponent");
  setInt(0, "joeHandle", 1234);
  ASSERT_NE(joeNatives_handleFieldId(), -1);
  EXPECT_EQ(vsNativeMethod_getIntField(joeNatives_handleFieldId(), slot(0)), 1234);
  // The end of the application stops the toolkit.
  vsVmHooks_call(VsVmHookKind::Suspended);
  EXPECT_EQ(joeModules_word1(), 0x10000008u);
  vsVmHooks_call(VsVmHookKind::Stopped);
  expectStopped();
  joeModules_initAll(0, nullptr, &joeServiceTable_vm);
  joeEvent_setListener(&toolkit_test::recordEvent);
}

TEST_F(StartupTest, AFullHookRegistryLeavesTheToolkitStopped) {
  static VsVmHookTable tables[kVsVmHookSlots];
  for (VsVmHookTable& t : tables) ASSERT_EQ(vsVmHooks_register(&t), 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_startToolkit, {}), 0);
  expectStopped();
}

JoeServiceTable gNoCell;

TEST_F(StartupTest, AFailedCellAllocationLeavesTheToolkitStopped) {
  gNoCell = joeServiceTable_vm;
  // Only the cell asks for four bytes.
  gNoCell.memAlloc = [](int32_t size) { return size == 4 ? nullptr : joeServiceTable_vm.memAlloc(size); };
  EXPECT_EQ(joeNatives_start(&gNoCell), 0);
  expectStopped();
  vsVmHooks_call(VsVmHookKind::Stopped);
  expectStopped();
}

TEST_F(ToolkitFixture, EventClassNatives) {
  ASSERT_NE(load("com/vostel/joe/AbstractJoeGUIEvent"), 0u);
  EXPECT_EQ(call(Java_com_vostel_joe_AbstractJoeGUIEvent_initIDs, {}), 1);
  void (*constants[])() = {Java_com_vostel_joe_AbstractJoeGUIEvent_contentChanged,
                           Java_com_vostel_joe_AbstractJoeGUIEvent_deferredCall,
                           Java_com_vostel_joe_AbstractJoeGUIEvent_deactivated,
                           Java_com_vostel_joe_AbstractJoeGUIEvent_activated,
                           Java_com_vostel_joe_AbstractJoeGUIEvent_editEnded,
                           Java_com_vostel_joe_AbstractJoeGUIEvent_repaint};
  std::vector<int32_t> values;
  for (auto* native : constants) values.push_back(call(native, {}));
  EXPECT_EQ(values, (std::vector<int32_t>{0x10005, 0x10004, 0x10007, 0x10006, 0x10002, 0x10000}));
  EXPECT_EQ(call(Java_com_vostel_joe_JoeKeyEvent_released, {}), 1);
}

std::vector<int32_t> gRecord;

TEST_F(ToolkitFixture, JoeGUIEventRunsItsHandlerWithTheRecord) {
  ASSERT_NE(load("com/vostel/joe/AbstractJoeGUIEvent"), 0u);
  ASSERT_EQ(call(Java_com_vostel_joe_AbstractJoeGUIEvent_initIDs, {}), 1);
  object(0, "javax/microedition/lcdui/JoeGUIEvent");
  const char* fields[] = {"eventID", "componentHandle", "type", "param1", "param2", "param3", "param4"};
  for (int32_t i = 0; i < 7; ++i) setInt(0, fields[i], 100 + i);
  const JoeResponseHandler handler = [](const JoeEventRecord* r) {
    gRecord.assign(&r->eventId, &r->eventId + 7);
    return 5;
  };
  setInt(0, "responseHandler",
         static_cast<int32_t>(vsWord_fromPointer(reinterpret_cast<const void*>(handler))));
  gRecord.clear();
  rms_test::gStack[0] = slot(0);
  vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&rms_test::gStack[0]);
  Java_javax_microedition_lcdui_JoeGUIEvent_runHandler();
  vsVmGlobals.nativeParameterPointer = 0;
  EXPECT_EQ(gRecord, (std::vector<int32_t>{100, 101, 102, 103, 104, 105, 106}));
}

// The bridge over the queues of the UI event thread.
class BridgeTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    ASSERT_TRUE(VmSyncCreate());
    vsEventQueueIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
    vsK6Event_initialize();
    vsVmState().running = 1;
    ui_ = call(Java_com_vostel_micro_event_UiEventThread_initEventQueue, {});
    ASSERT_GT(ui_, 0);
    joeEvent_setListener(&joeBridge_listener);
  }
  void TearDown() override {
    joeBridge_reset();
    vsVmState().running = 0;
    ToolkitFixture::TearDown();
  }
  // The next event of the UI thread's queues, empty when none.
  std::vector<uint32_t> next() {
    int32_t count = 0;
    const uint32_t* words = vsK6Event_getNextEvent(ui_, &count);
    if (words == nullptr) return {};
    return std::vector<uint32_t>(words, words + count);
  }
  static uint32_t word(const void* p) { return vsWord_fromPointer(p); }

  int32_t ui_ = 0;
};

int32_t work(const JoeEventRecord*) { return 0; }

TEST_F(BridgeTest, EventsBecomeCallbackEvents) {
  const int32_t h = make(kJoeKindDateField);
  joeEvent_postFull(&work, 0, h, kJoeEventCall, 1, 2, 3, 4);
  const uint32_t handler = word(reinterpret_cast<const void*>(&work));
  EXPECT_EQ(next(),
            (std::vector<uint32_t>{2, static_cast<uint32_t>(h), 10, 0x10004, 1, 2, 3, 4, 0, handler}));
  // A repaint request rides the synchronous-call queue.
  joeComponent_show(h, 0);
  joeComponent_setSize(h, 3, 3);
  EXPECT_EQ(vsK6Event_queue(vsEventQueueIds.syncCall)->eventCount, 1);
  EXPECT_EQ(vsK6Event_queue(vsEventQueueIds.command)->eventCount, 0);
  const uint32_t empty = word(reinterpret_cast<const void*>(&joeEvent_emptyHandler));
  EXPECT_EQ(next(), (std::vector<uint32_t>{2, static_cast<uint32_t>(h), 10, 0x10000, 0, 0, 0, 0, 0, empty}));
  // Only the empty handler may ride it.
  EXPECT_TOOLKIT_ERROR(joeEvent_postFull(&work, 0, h, kJoeEventRepaint, 0, 0, 0, 0), 5);
  EXPECT_TOOLKIT_ERROR(joeEvent_postFull(&work, 0, h, kJoeEventEditEnded, 0, 0, 0, 0), 5);
  joeComponent_hide(h);
  destroy(h);
}

TEST_F(BridgeTest, RefusedEventsWaitInOrderAndArriveAfterTheDrain) {
  const int32_t h = make(kJoeKindButton);
  vsTestPort_startCapture();
  for (int32_t i = 0; i < 30; ++i) joeEvent_postCode(h, kJoeEventActivated, i);
  const std::string trace = vsTestPort_stopCapture().trace;
  EXPECT_EQ(trace, "GUI event queue full!\n");
  std::vector<uint32_t> order;
  for (int round = 0; round < 5 && order.size() < 30; ++round) {
    for (std::vector<uint32_t> e; !(e = next()).empty();) order.push_back(e[4]);
    call(Java_javax_microedition_lcdui_JoeGUIEvent_postRefused, {});
  }
  std::vector<uint32_t> want;
  for (uint32_t i = 0; i < 30; ++i) want.push_back(i);
  EXPECT_EQ(order, want);
  EXPECT_EQ(joeBridge_postRefused(), 0);
  destroy(h);
}

}  // namespace natives_test
