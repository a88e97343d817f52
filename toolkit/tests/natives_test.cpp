// The toolkit's natives on real objects and the GUI event bridge on the
// VM's real queues.
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/vm_sync.h"
#include "toolkit/component_natives.h"
#include "toolkit/container.h"
#include "toolkit/container_natives.h"
#include "toolkit/drawing.h"
#include "toolkit/event_natives.h"
#include "toolkit/gui_event_bridge.h"
#include "toolkit/object.h"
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

// The natives of the peer classes on real peer objects: a started toolkit
// (the handle field found), probe components behind JoeContainer objects.
class PeerNativesTest : public ToolkitFixture {
 protected:
  void SetUp() override {
    ToolkitFixture::SetUp();
    ASSERT_EQ(joeModules_finAll(), 0);
    vsVmHooks_reset();
    ASSERT_EQ(call(Java_com_vostel_joe_JoeComponent_startToolkit, {}), 1);
    joeEvent_setListener(&toolkit_test::recordEvent);
  }
  void TearDown() override {
    vsVmHooks_reset();
    ToolkitFixture::TearDown();
  }
  // A peer object in slot i for the handle.
  static VmWord peer(uint32_t i, int32_t handle) {
    object(i, "com/vostel/joe/JoeContainer");
    setInt(i, "joeHandle", handle);
    return slot(i);
  }
};

int32_t consumesDown(const JoeKeyRecord* key) {
  return key->code == kJoeKeyDown ? kJoeFilterConsumed : joeComponent_defaultKeyFilter(key);
}

TEST_F(PeerNativesTest, KeyAndPointerNatives) {
  const int32_t h = make(0, &consumesDown);
  const VmWord p = peer(0, h);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nKey, {p, kJoeKeyClicked, kJoeKeyDown, 0}), 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nKey, {p, kJoeKeyClicked, kJoeKeyUp, 0}), 0);
  // Select on a focused component activates it and is not consumed.
  call(Java_com_vostel_joe_JoeComponent_nSetState, {p, kJoeStateFocused});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nKey, {p, kJoeKeyClicked, kJoeKeySelect, 0}), 0);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nGetState, {p}), kJoeStateActive);
  // Active, the key record goes whole, in order, to the active key handler.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nKey, {p, kJoeKeyPressed, 5, 9}), 7);
  ASSERT_EQ(toolkit_test::gActiveKeys.size(), 1u);
  EXPECT_EQ(toolkit_test::gActiveKeys[0].component, h);
  EXPECT_EQ(toolkit_test::gActiveKeys[0].type, kJoeKeyPressed);
  EXPECT_EQ(toolkit_test::gActiveKeys[0].code, 5);
  EXPECT_EQ(toolkit_test::gActiveKeys[0].extra, 9);
  // The probe's pointer handler answers its first word plus its last.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nPointer, {p, 1, 20, 300, 4000}), 4001);
  destroy(h);
}

// The probe class, but message 20 answers 20 of its own.
uint32_t gWideSlots[toolkit_test::kProbeSlots];
int32_t wideDispatch(const JoeMessage* m) {
  return joeClass_dispatch(gWideSlots, toolkit_test::kProbeSlots, m);
}

TEST_F(PeerNativesTest, GeometryAndSizeNatives) {
  joeClass_fillSlots(gWideSlots, toolkit_test::kProbeSlots, &toolkit_test::probeDefault);
  gWideSlots[kJoeMsgPreferredWidth] = joeWord_fromFunction(+[](const JoeMessage*) { return 20; });
  const int32_t h = make();
  joeObject_setWord(h, 0, joeComponent_tag(), offsetof(JoeComponentRecord, classHandler),
                    joeWord_fromFunction(&wideDispatch));
  const VmWord p = peer(0, h);
  joeComponent_setPreferredSizeSilent(h, 50, 60);
  joeComponent_setMinimumSizeSilent(h, 5, 6);
  call(Java_com_vostel_joe_JoeComponent_nSetLocation, {p, 3, 4});
  call(Java_com_vostel_joe_JoeComponent_nSetSize, {p, 30, 40});
  struct Case {
    void (*native)();
    int32_t want;
  };
  const Case cases[] = {{Java_com_vostel_joe_JoeComponent_nGetX, 3},
                        {Java_com_vostel_joe_JoeComponent_nGetY, 4},
                        {Java_com_vostel_joe_JoeComponent_nGetWidth, 30},
                        {Java_com_vostel_joe_JoeComponent_nGetHeight, 40},
                        {Java_com_vostel_joe_JoeComponent_nPreferredWidth, 20},  // the class's, not 50
                        {Java_com_vostel_joe_JoeComponent_nPreferredHeight, 60},
                        {Java_com_vostel_joe_JoeComponent_nMinimumWidth, 5},
                        {Java_com_vostel_joe_JoeComponent_nMinimumHeight, 6},
                        {Java_com_vostel_joe_JoeComponent_nKind, 0}};
  for (const Case& c : cases) EXPECT_EQ(call(c.native, {p}), c.want) << "case " << (&c - cases);
  // Messages 17 and 18 carry the argument.
  takeMessages();
  call(Java_com_vostel_joe_JoeComponent_nPreferredWidthFor, {p, 11});
  call(Java_com_vostel_joe_JoeComponent_nPreferredHeightFor, {p, 12});
  std::vector<toolkit_test::Message> asked = takeMessages();
  std::erase_if(asked, [](const toolkit_test::Message& m) {
    return m.code != kJoeMsgPreferredWidthFor && m.code != kJoeMsgPreferredHeightFor;
  });
  EXPECT_EQ(asked, (std::vector<toolkit_test::Message>{{h, kJoeMsgPreferredWidthFor, {11, 0, 0, 0}},
                                                       {h, kJoeMsgPreferredHeightFor, {12, 0, 0, 0}}}));
  call(Java_com_vostel_joe_JoeComponent_nSetActivateOnFocus, {p, kJoeOn});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nGetActivateOnFocus, {p}), kJoeOn);
  call(Java_com_vostel_joe_JoeComponent_nSetHAlign, {p, kJoeAlignRight});
  EXPECT_EQ(joeComponent_getHAlign(h), kJoeAlignRight);
  call(Java_com_vostel_joe_JoeComponent_nSetBoxFlag, {p, kJoeOn});
  EXPECT_EQ(joeComponent_getBoxFlag(h), kJoeOn);
  // A Font object's native font.
  object(1, "javax/microedition/lcdui/Font");
  setInt(1, "_nId", joeComponent_getDefaultFont());
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nFontId, {slot(1)}), joeComponent_getDefaultFont());
  // Show and paint on the screen context; hide.
  const auto context = static_cast<VmWord>(call(Java_com_vostel_joe_JoeComponent_nScreenContext, {}));
  EXPECT_EQ(context, static_cast<VmWord>(joeScreen_getContext()));
  call(Java_com_vostel_joe_JoeComponent_nShow, {p, context});
  EXPECT_EQ(joeComponent_isShown(h), 1);
  takeMessages();
  call(Java_com_vostel_joe_JoeComponent_nPaint, {p, context});
  EXPECT_EQ(takeMessages(),
            (std::vector<toolkit_test::Message>{{h, kJoeMsgPaint, {joeScreen_getContext(), 0, 0, 0}}}));
  call(Java_com_vostel_joe_JoeComponent_nHide, {p});
  EXPECT_EQ(joeComponent_isShown(h), 0);
  destroy(h);
}

TEST_F(PeerNativesTest, ModuleDefaultsAndInputMode) {
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nGetDefault, {kJoeDefaultForeground}),
            static_cast<int32_t>(0xFF000000));
  call(Java_com_vostel_joe_JoeComponent_nSetInputMode, {kJoeInputModePointer});
  EXPECT_EQ(joeComponent_getInputMode(), kJoeInputModePointer);
  const int32_t h = make();
  takeMessages();
  call(Java_com_vostel_joe_JoeComponent_nBroadcastInputMode, {});
  ASSERT_FALSE(takeMessages().empty());
  destroy(h);
}

// A paint pass's context is fresh: full clip, colour 0; one that cannot be
// made leaves OutOfMemoryError pending and the old context in place.
TEST_F(PeerNativesTest, GraphicsInitMakesAFreshContext) {
  const int32_t old = joeScreen_getContext();
  const int32_t small[4] = {5, 5, 10, 10};
  joeGraphics_setClip(old, small);
  joeGraphics_setColor(old, 0xFF123456);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nativeUIGraphicsInit, {}), 1);
  EXPECT_EQ(takePending(), "");
  const int32_t fresh = joeScreen_getContext();
  int32_t clip[4];
  joeGraphics_getClip(fresh, clip);
  EXPECT_EQ(std::vector<int32_t>(clip, clip + 4), (std::vector<int32_t>{0, 0, 240, 274}));
  EXPECT_EQ(joeGraphics_getColor(fresh) & 0xFFFFFF, 0u);

  jkGfx_failAllocation(1);
  call(Java_com_vostel_joe_JoeComponent_nativeUIGraphicsInit, {});
  jkGfx_failAllocation(0);
  EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError");
  EXPECT_EQ(joeScreen_getContext(), fresh);
}

// The body's natives keep focus and parents as the container does, and its
// finalizer destroys it once.
TEST_F(PeerNativesTest, ContainerNatives) {
  const int32_t body = call(Java_com_vostel_joe_JoeContainer_create, {kJoeOwnerFormBody});
  ASSERT_NE(body, kJoeNoHandle);
  EXPECT_EQ(joeComponent_getKind(body), kJoeKindBody);
  const VmWord box = peer(0, body);
  const int32_t a = make(), b = make(), c = make();
  const VmWord pa = peer(1, a), pb = peer(2, b), pc = peer(3, c);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nInsert, {box, 0, pa}), 0);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nInsert, {box, 1, pc}), 0);
  call(Java_com_vostel_joe_JoeContainer_nSetFocus, {box, 1});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nInsert, {box, 1, pb}), 0);  // before the focus
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nCount, {box}), 3);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nGetFocus, {box}), 2);
  EXPECT_EQ(joeContainer_childAt(body, 1), b);
  EXPECT_EQ(joeComponent_getParent(b), body);
  EXPECT_EQ(joeComponent_getState(c), kJoeStateFocused);

  call(Java_com_vostel_joe_JoeContainer_nRemove, {box, 2});  // the focused child
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nGetFocus, {box}), -1);
  EXPECT_EQ(joeComponent_getParent(c), kJoeNoParent);
  EXPECT_EQ(joeComponent_getState(c), kJoeStateNormal);
  call(Java_com_vostel_joe_JoeContainer_nSetFocus, {box, 1});
  call(Java_com_vostel_joe_JoeContainer_nRemove, {box, 0});  // before the focus
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nGetFocus, {box}), 0);

  // The finalizer lets the children go, frees the body and clears the peer;
  // a second run finds nothing to do.
  rms_test::gStack[0] = box;
  vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&rms_test::gStack[0]);
  Java_com_vostel_joe_JoeContainer_finalize();
  EXPECT_EQ(getInt(0, "joeHandle"), kJoeNoHandle);
  EXPECT_EQ(joeComponent_getParent(b), kJoeNoParent);
  Java_com_vostel_joe_JoeContainer_finalize();
  vsVmGlobals.nativeParameterPointer = 0;
  for (const int32_t h : {a, b, c}) destroy(h);
}

// The constant natives in method-table order.
TEST_F(ToolkitFixture, ConstantNatives) {
  std::vector<int32_t> component, midp;
#define JOE_CALL_CONSTANT(cls, method, value)         \
  (std::string(#cls) == "JoeMIDP" ? midp : component) \
      .push_back(call(Java_com_vostel_joe_##cls##_##method, {}));
  JOE_CONSTANT_NATIVES(JOE_CALL_CONSTANT)
#undef JOE_CALL_CONSTANT
  EXPECT_EQ(component, (std::vector<int32_t>{1, 0, 2, 1, 0, 5, 4, 3, 2, 1, 0, 0, 1, -1, 1, 0, 3, 2, 1, 0}));
  EXPECT_EQ(midp, (std::vector<int32_t>{277, 276, 264, 270, 269, 268, 263, 262, 260, 259, 258, 257, 266, 265,
                                        275, 274, 272, 267, 271}));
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
