// The toolkit's natives on real objects and the GUI event bridge on the
// VM's real queues.
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "port/kjava_gfx/jk_gfx_memory.h"
#include "port/kjava_gfx/jk_gfx_offscreen.h"
#include "port/vm_sync.h"
#include "toolkit/alert.h"
#include "toolkit/alert_natives.h"
#include "toolkit/button.h"
#include "toolkit/button_natives.h"
#include "toolkit/check_box_natives.h"
#include "toolkit/command_menu_natives.h"
#include "toolkit/component_natives.h"
#include "toolkit/confirm_natives.h"
#include "toolkit/container.h"
#include "toolkit/container_natives.h"
#include "toolkit/drawing.h"
#include "toolkit/event_natives.h"
#include "toolkit/gauge.h"
#include "toolkit/gauge_natives.h"
#include "toolkit/gui_event_bridge.h"
#include "toolkit/implicit_list_natives.h"
#include "toolkit/item_list.h"
#include "toolkit/item_list_natives.h"
#include "toolkit/label.h"
#include "toolkit/label_natives.h"
#include "toolkit/list_box.h"
#include "toolkit/list_box_natives.h"
#include "toolkit/object.h"
#include "toolkit/popup_list_natives.h"
#include "toolkit/radio_button_natives.h"
#include "toolkit/string.h"
#include "toolkit/tests/peer_natives_fixture.h"
#include "toolkit/tests/toolkit_fixture.h"
#include "toolkit/tests/widget_fixture.h"
#include "toolkit/ticker.h"
#include "toolkit/ticker_natives.h"
#include "toolkit/title.h"
#include "toolkit/title_natives.h"
#include "tools/testport/test_port.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/core/startup/vm_control.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/events/event_thread_natives.h"
#include "vm/services/lifecycle/lifecycle_state.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace natives_test {

// Stops the fixture's toolkit and clears the VM hooks before each test so the test starts the
// toolkit itself, and clears them again afterwards so hooks registered during the test do not
// outlive it.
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
  // The start native answers 1, leaves the same state words as a full start and installs the
  // bridge's listener.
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
  // Starts the toolkit again and reinstalls the recording listener, the state the fixture set up.
  joeModules_initAll(0, nullptr, &joeServiceTable_vm);
  joeEvent_setListener(&toolkit_test::recordEvent);
}

TEST_F(StartupTest, AFullHookRegistryLeavesTheToolkitStopped) {
  static VsVmHookTable tables[kVsVmHookSlots];
  // Every hook slot is taken first, so the start cannot register its hooks; it answers 0 and
  // leaves both words at 0.
  for (VsVmHookTable& t : tables) ASSERT_EQ(vsVmHooks_register(&t), 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_startToolkit, {}), 0);
  expectStopped();
}

// At namespace scope so the table outlives the call that receives its address.
JoeServiceTable gNoCell;

TEST_F(StartupTest, AFailedCellAllocationLeavesTheToolkitStopped) {
  gNoCell = joeServiceTable_vm;
  // Only the cell asks for four bytes.
  gNoCell.memAlloc = [](int32_t size) { return size == 4 ? nullptr : joeServiceTable_vm.memAlloc(size); };
  EXPECT_EQ(joeNatives_start(&gNoCell), 0);
  expectStopped();
  // A later Stopped hook finds nothing to stop and leaves the toolkit stopped.
  vsVmHooks_call(VsVmHookKind::Stopped);
  expectStopped();
}

TEST_F(ToolkitFixture, EventClassNatives) {
  ASSERT_NE(load("com/vostel/joe/AbstractJoeGUIEvent"), 0u);
  EXPECT_EQ(call(Java_com_vostel_joe_AbstractJoeGUIEvent_initIDs, {}), 1);
  // Each native answers its event code; the expected values follow the array's order, not numeric
  // order.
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

// A key filter that consumes Down and leaves every other key to the default filter.
int32_t consumesDown(const JoeKeyRecord* key) {
  return key->code == kJoeKeyDown ? kJoeFilterConsumed : joeComponent_defaultKeyFilter(key);
}

TEST_F(PeerNativesTest, KeyAndPointerNatives) {
  const int32_t h = make(0, &consumesDown);
  const VmWord p = peer(0, h);
  // Down is consumed, so the native answers 1; Up passes through the default filter and answers 0.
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
  // All slots start as the probe's default and only preferred width is replaced; the unary + turns
  // the captureless lambda into a plain function pointer.
  joeClass_fillSlots(gWideSlots, toolkit_test::kProbeSlots, &toolkit_test::probeDefault);
  gWideSlots[kJoeMsgPreferredWidth] = joeWord_fromFunction(+[](const JoeMessage*) { return 20; });
  const int32_t h = make();
  // The component's class handler word is overwritten so its messages go through wideDispatch.
  joeObject_setWord(h, 0, joeComponent_tag(), offsetof(JoeComponentRecord, classHandler),
                    joeWord_fromFunction(&wideDispatch));
  const VmWord p = peer(0, h);
  // The silent setters store 50 × 60 preferred and 5 × 6 minimum; the natives below show which
  // answers come from storage and which from the class.
  joeComponent_setPreferredSizeSilent(h, 50, 60);
  joeComponent_setMinimumSizeSilent(h, 5, 6);
  call(Java_com_vostel_joe_JoeComponent_nSetLocation, {p, 3, 4});
  call(Java_com_vostel_joe_JoeComponent_nSetSize, {p, 30, 40});
  struct Case {
    void (*native)();
    int32_t want;
  };
  // Preferred width answers the class's 20 while preferred height falls back to the stored 60.
  const Case cases[] = {{Java_com_vostel_joe_JoeComponent_nGetX, 3},
                        {Java_com_vostel_joe_JoeComponent_nGetY, 4},
                        {Java_com_vostel_joe_JoeComponent_nGetWidth, 30},
                        {Java_com_vostel_joe_JoeComponent_nGetHeight, 40},
                        {Java_com_vostel_joe_JoeComponent_nPreferredWidth, 20},  // the class's, not 50
                        {Java_com_vostel_joe_JoeComponent_nPreferredHeight, 60},
                        {Java_com_vostel_joe_JoeComponent_nMinimumWidth, 5},
                        {Java_com_vostel_joe_JoeComponent_nMinimumHeight, 6},
                        {Java_com_vostel_joe_JoeComponent_nKind, 0}};
  // The pointer difference gives the failing case's index.
  for (const Case& c : cases) EXPECT_EQ(call(c.native, {p}), c.want) << "case " << (&c - cases);
  // Messages 17 and 18 carry the argument.
  takeMessages();
  call(Java_com_vostel_joe_JoeComponent_nPreferredWidthFor, {p, 11});
  call(Java_com_vostel_joe_JoeComponent_nPreferredHeightFor, {p, 12});
  std::vector<toolkit_test::Message> asked = takeMessages();
  // Only the two size-query messages are compared, so other traffic the natives cause does not
  // matter.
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
  // The paint native sends exactly one paint message, carrying the screen context.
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
  // The broadcast must reach the live component with at least one message.
  call(Java_com_vostel_joe_JoeComponent_nBroadcastInputMode, {});
  ASSERT_FALSE(takeMessages().empty());
  destroy(h);
}

// A paint pass's context is fresh: full clip, colour 0; one that cannot be
// made leaves OutOfMemoryError pending and the old context in place.
TEST_F(PeerNativesTest, GraphicsInitMakesAFreshContext) {
  // The old context is given a small clip and a colour so the fresh one can be seen not to inherit
  // them.
  const int32_t old = joeScreen_getContext();
  const int32_t small[4] = {5, 5, 10, 10};
  joeGraphics_setClip(old, small);
  joeGraphics_setColor(old, 0xFF123456);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeComponent_nativeUIGraphicsInit, {}), 1);
  EXPECT_EQ(takePending(), "");
  const int32_t fresh = joeScreen_getContext();
  int32_t clip[4];
  joeGraphics_getClip(fresh, clip);
  // The fresh context clips to the whole 240 × 274 screen and its colour has zero RGB bits.
  EXPECT_EQ(std::vector<int32_t>(clip, clip + 4), (std::vector<int32_t>{0, 0, 240, 274}));
  EXPECT_EQ(joeGraphics_getColor(fresh) & 0xFFFFFF, 0u);

  // With the next graphics allocation failing, the init leaves OutOfMemoryError pending and keeps
  // the context made just before.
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
  // a goes in at 0 and c at 1, then c gets focus; b inserted at 1 pushes the focus index to 2
  // while c keeps its focused state.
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

  // Removing the focused child clears the focus to -1 and leaves c unparented and back in the
  // normal state.
  call(Java_com_vostel_joe_JoeContainer_nRemove, {box, 2});  // the focused child
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nGetFocus, {box}), -1);
  EXPECT_EQ(joeComponent_getParent(c), kJoeNoParent);
  EXPECT_EQ(joeComponent_getState(c), kJoeStateNormal);
  // Removing a child before the focus moves the focus index down by one, from 1 to 0.
  call(Java_com_vostel_joe_JoeContainer_nSetFocus, {box, 1});
  call(Java_com_vostel_joe_JoeContainer_nRemove, {box, 0});  // before the focus
  EXPECT_EQ(call(Java_com_vostel_joe_JoeContainer_nGetFocus, {box}), 0);

  // The finalizer lets the children go, frees the body and clears the peer;
  // a second run finds nothing to do.
  finalize(Java_com_vostel_joe_JoeContainer_finalize, box);
  EXPECT_EQ(getInt(0, "joeHandle"), kJoeNoHandle);
  EXPECT_EQ(joeComponent_getParent(b), kJoeNoParent);
  finalize(Java_com_vostel_joe_JoeContainer_finalize, box);
  // The finalizer only let the children go, so the test destroys them itself.
  for (const int32_t h : {a, b, c}) destroy(h);
}

// The characters of a toolkit string, "(none)" for -1.
std::u16string joeText(int32_t s) {
  if (s == kJoeNoHandle) return u"(none)";
  const uint16_t* chars = joeString_lockChars(s);
  std::u16string text(chars, chars + joeString_length(s));
  joeString_unlockChars(s);
  return text;
}

// Every row's text, in order.
std::vector<std::u16string> rowTexts(int32_t list) {
  std::vector<std::u16string> texts;
  for (int32_t i = 0; i < joeItemList_size(list); ++i)
    texts.push_back(joeText(joeItemList_getItemText(list, i)));
  return texts;
}

// The row, cursor and text natives on a group made by its class's create
// native; the group's finalizer destroys it once.
TEST_F(PeerNativesTest, ListNativesOnARadioGroup) {
  const int32_t h = call(Java_com_vostel_joe_JoeRadioButton_create, {kJoeOwnerChoiceGroup});
  ASSERT_NE(h, kJoeNoHandle);
  EXPECT_EQ(joeComponent_getKind(h), kJoeKindRadioButton);
  const VmWord p = peer(0, h);
  const char* const names[] = {"Vega", "Orion", "Nova"};
  for (const char* name : names) {
    // Each name is inserted at 0, reversing their order: Vega, then Orion before it, then Nova
    // before both.
    call(Java_com_vostel_joe_JoeList_nInsert, {p, 0});
    EXPECT_EQ(takePending(), "");
    call(Java_com_vostel_joe_JoeList_nSetItemText, {p, 0, string(1, name)});
  }
  // An empty text is set on it, so the row's text reads as an empty string.
  call(Java_com_vostel_joe_JoeList_nInsert, {p, 3});  // at the size: appended
  call(Java_com_vostel_joe_JoeList_nSetItemText, {p, 3, string(1, "")});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nSize, {p}), 4);
  EXPECT_EQ(rowTexts(h), (std::vector<std::u16string>{u"Nova", u"Orion", u"Vega", u""}));

  // The notifying check: a single choice moves its one checked row.
  call(Java_com_vostel_joe_JoeList_nSetChecked, {p, 1, 1});
  call(Java_com_vostel_joe_JoeList_nSetChecked, {p, 2, 1});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nIsChecked, {p, 1}), 0);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nIsChecked, {p, 2}), 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nFirstChecked, {p}), 2);

  // The cursor: the row at it is highlighted.
  // The first insert put the cursor on its row, which the next two moved down.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeListBox_nGetSelected, {p}), 2);
  // Moving the cursor highlights the row at it and leaves row 0 in the normal state.
  call(Java_com_vostel_joe_JoeListBox_nSetSelected, {p, 3});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeListBox_nGetSelected, {p}), 3);
  EXPECT_EQ(joeComponent_getState(joeItemList_itemAt(h, 3)), kJoeStateFocused);
  EXPECT_EQ(joeComponent_getState(joeItemList_itemAt(h, 0)), kJoeStateNormal);

  // Fit policy: 1 only when it changed.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nSetFitPolicy, {p, kJoeFitWrap}), 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nSetFitPolicy, {p, kJoeFitWrap}), 0);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nGetFitPolicy, {p}), kJoeFitWrap);

  // Font and the two kinds of image; an image of one kind drops the other.
  call(Java_com_vostel_joe_JoeList_nSetItemFont, {p, 1, static_cast<VmWord>(joeComponent_getDefaultFont())});
  EXPECT_EQ(joeItemList_getItemFont(h, 1), joeComponent_getDefaultFont());
  const int32_t surface = JkOffScreenCreate(6, 4);
  ASSERT_NE(surface, -1);
  // The same offscreen serves as a kind-0 image here; setting it as offscreen afterwards empties
  // kind 0, and the last call takes it off the row before it is destroyed.
  call(Java_com_vostel_joe_JoeList_nSetItemImage, {p, 1, static_cast<VmWord>(surface)});
  EXPECT_EQ(joeItemList_getItemImage(h, 1, 0), surface);
  call(Java_com_vostel_joe_JoeList_nSetItemOffScreen, {p, 1, static_cast<VmWord>(surface)});
  EXPECT_EQ(joeItemList_getItemImage(h, 1, 0), kJoeNoHandle);
  EXPECT_EQ(joeItemList_getItemImage(h, 1, 1), surface);
  call(Java_com_vostel_joe_JoeList_nSetItemOffScreen, {p, 1, static_cast<VmWord>(kJoeNoHandle)});

  // The list's own text; null clears it.
  call(Java_com_vostel_joe_JoeList_nSetText, {p, string(1, "Ship")});
  EXPECT_EQ(joeText(joeItemList_getText(h)), u"Ship");
  // A null string, passed as 0, removes the list's text entirely.
  call(Java_com_vostel_joe_JoeList_nSetText, {p, 0});
  EXPECT_EQ(joeItemList_getText(h), kJoeNoHandle);

  // Deleting the checked row leaves none checked; the rows renumber.
  call(Java_com_vostel_joe_JoeList_nDelete, {p, 2});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nFirstChecked, {p}), -1);
  EXPECT_EQ(rowTexts(h), (std::vector<std::u16string>{u"Nova", u"Orion", u""}));
  EXPECT_EQ(call(Java_com_vostel_joe_JoeListBox_nGetSelected, {p}), 2);
  // The number natives answer what the item-list module reports.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nFirstNumber, {}), joeItemList_firstNumber());
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nSecondNumber, {}), joeItemList_secondNumber());

  finalize(Java_com_vostel_joe_JoeRadioButton_finalize, p);
  EXPECT_EQ(getInt(0, "joeHandle"), kJoeNoHandle);
  // The second finalize finds the peer cleared and destroys nothing.
  finalize(Java_com_vostel_joe_JoeRadioButton_finalize, p);
  JkOffScreenDestroy(surface);
}

// The check natives notify: in an implicit list the cursor follows the
// checked row, which only the notifying form tells it.
TEST_F(PeerNativesTest, ImplicitListCursorFollowsTheNotifiedCheck) {
  const int32_t h = call(Java_com_vostel_joe_JoeImplicitList_create, {kJoeOwnerList});
  ASSERT_NE(h, kJoeNoHandle);
  EXPECT_EQ(joeComponent_getKind(h), kJoeKindImplicitList);
  const VmWord p = peer(0, h);
  // Three rows inserted at indices 0, 1 and 2, so they append in order.
  for (uint32_t i = 0; i < 3; ++i) call(Java_com_vostel_joe_JoeList_nInsert, {p, i});
  // In an implicit list the notifying check moves the cursor to the checked row 2.
  call(Java_com_vostel_joe_JoeList_nSetChecked, {p, 2, 1});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeListBox_nGetSelected, {p}), 2);
  // And the check follows the cursor.
  call(Java_com_vostel_joe_JoeListBox_nSetSelected, {p, 1});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeList_nFirstChecked, {p}), 1);
  call(Java_com_vostel_joe_JoeImplicitList_destroy, {static_cast<VmWord>(h)});
}

JoeServiceTable gNoHandles;

// Whatever cannot be made leaves OutOfMemoryError pending and the list as
// it was.
TEST_F(PeerNativesTest, NativesThatCannotMakeThrowOutOfMemory) {
  gNoHandles = joeServiceTable_vm;
  // Every handle allocation fails while this table is in force.
  gNoHandles.handleAlloc = [](int32_t) { return kJoeNoHandle; };
  // The list, its row and its texts are made with the real table, before the failing one is set.
  const int32_t h = call(Java_com_vostel_joe_JoeCheckBox_create, {kJoeOwnerChoiceGroup});
  ASSERT_NE(h, kJoeNoHandle);
  EXPECT_EQ(joeComponent_getKind(h), kJoeKindCheckBox);
  const VmWord p = peer(0, h);
  call(Java_com_vostel_joe_JoeList_nInsert, {p, 0});
  call(Java_com_vostel_joe_JoeList_nSetItemText, {p, 0, string(1, "Ore")});
  call(Java_com_vostel_joe_JoeList_nSetText, {p, string(1, "Cargo")});

  joeService_set(&gNoHandles);
  struct Case {
    const char* name;
    std::function<void()> run;
  };
  // Each case needs a new handle: a component, a row or a string.
  const Case cases[] = {
      {"create", [] { call(Java_com_vostel_joe_JoeCheckBox_create, {kJoeOwnerChoiceGroup}); }},
      {"insert",
       [p] {
         call(Java_com_vostel_joe_JoeList_nInsert, {p, 1});
       }},
      {"item text",
       [p] {
         call(Java_com_vostel_joe_JoeList_nSetItemText, {p, 0, string(1, "Ice")});
       }},
      {"text",
       [p] {
         call(Java_com_vostel_joe_JoeList_nSetText, {p, string(1, "Fuel")});
       }},
  };
  for (const Case& c : cases) {
    c.run();
    EXPECT_EQ(takePending(), "java/lang/OutOfMemoryError") << c.name;
  }
  // The real table is restored before inspecting, so the reads below can allocate.
  joeService_set(&joeServiceTable_vm);
  // The one row, its text and the list's text are as they were before the failures.
  EXPECT_EQ(joeItemList_size(h), 1);
  EXPECT_EQ(rowTexts(h), (std::vector<std::u16string>{u"Ore"}));
  EXPECT_EQ(joeText(joeItemList_getText(h)), u"Cargo");
  call(Java_com_vostel_joe_JoeCheckBox_destroy, {static_cast<VmWord>(h)});
}

// The widgets' constants: JoeList's in method-table order, each group's
// component kind.
TEST_F(ToolkitFixture, ListConstantNatives) {
  std::vector<int32_t> list;
// Each constant native in the list expands to one call, so values arrive in declaration order.
#define JOE_CALL_CONSTANT(cls, method, value) list.push_back(call(Java_com_vostel_joe_##cls##_##method, {}));
  JOE_LIST_CONSTANT_NATIVES(JOE_CALL_CONSTANT)
#undef JOE_CALL_CONSTANT
  EXPECT_EQ(list, (std::vector<int32_t>{0, 1, 2, 0x10008}));
  EXPECT_EQ(call(Java_com_vostel_joe_JoeRadioButton_type, {}), 3);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeCheckBox_type, {}), 2);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeImplicitList_type, {}), 7);
}

// Each widget peer's create makes a component of its kind; its finalizer
// destroys it once and clears the peer, and its destroy frees by handle
// (the fixture's TearDown finds any component left linked).
TEST_F(PeerNativesTest, WidgetLifecycleNatives) {
  struct Case {
    const char* name;
    void (*create)();
    void (*destroy)();
    void (*finalize)();
    uint32_t owner;
    int32_t kind;
  };
// Builds a Case from a class name by pasting it into the three native names and stringizing it for
// the trace.
#define JOE_LIFECYCLE(cls, owner, kind)                                            \
  Case {                                                                           \
#cls, Java_com_vostel_joe_##cls##_create, Java_com_vostel_joe_##cls##_destroy, \
        Java_com_vostel_joe_##cls##_finalize, owner, kind                          \
  }
  const Case cases[] = {
      JOE_LIFECYCLE(JoeTitle, kJoeOwnerTitle, kJoeKindTitle),
      JOE_LIFECYCLE(JoeLabel, kJoeOwnerLabel, kJoeKindLabel),
      JOE_LIFECYCLE(JoeTicker, kJoeOwnerTicker, kJoeKindTicker),
      JOE_LIFECYCLE(JoeAlert, kJoeOwnerAlert, kJoeKindAlert),
      JOE_LIFECYCLE(JoeButton, kJoeOwnerStringItem, kJoeKindButton),
      JOE_LIFECYCLE(JoeGauge, kJoeOwnerGauge, kJoeKindGauge),
      JOE_LIFECYCLE(JoePopUpList, kJoeOwnerChoiceGroup, kJoeKindPopupList),
      JOE_LIFECYCLE(JoeCommandMenu, kJoeOwnerCommandMenu, kJoeKindCommandMenu),
      JOE_LIFECYCLE(JoeConfirm, kJoeOwnerPermissionDialog, kJoeKindPermissionDialog),
  };
#undef JOE_LIFECYCLE
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const int32_t a = call(c.create, {c.owner});
    ASSERT_NE(a, kJoeNoHandle);
    EXPECT_EQ(joeComponent_getKind(a), c.kind);
    EXPECT_EQ(joeComponent_getOwner(a), c.owner);
    // The finalizer clears the peer's joeHandle, and a second finalizer on the same slot finds
    // nothing to destroy.
    finalize(c.finalize, peer(0, a));
    EXPECT_EQ(getInt(0, "joeHandle"), kJoeNoHandle);
    finalize(c.finalize, slot(0));  // nothing left to destroy
    // A second component is made and freed through the destroy native, which takes the handle.
    const int32_t b = call(c.create, {c.owner});
    ASSERT_NE(b, kJoeNoHandle);
    call(c.destroy, {static_cast<VmWord>(b)});
  }
}

// Every text native copies the Java string whole, units above 0x7F too;
// a null string is each module's "no text" (an empty text for the leaf
// texts, none for the button's text and the alert's title and message),
// while an empty string keeps an empty title or message.
TEST_F(PeerNativesTest, TextNatives) {
  const int32_t title = joeTitle_create(kJoeOwnerTitle), label = joeLabel_create(kJoeOwnerLabel),
                ticker = joeTicker_create(kJoeOwnerTicker), button = joeButton_create(kJoeOwnerStringItem),
                alert = joeAlert_create(kJoeOwnerAlert);
  // The alert's title lives in a title component, so its text is read through that component, or
  // reported absent when there is none.
  const auto alertTitle = [](int32_t h) {
    const int32_t t = joeAlert_getTitle(h);
    return t == kJoeNoHandle ? kJoeNoHandle : joeTitle_getText(t);
  };
  struct Case {
    const char* name;
    void (*native)();
    int32_t h;
    std::function<int32_t(int32_t)> text;
    std::u16string ofNull, ofEmpty;
  };
  const Case cases[] = {
      {"title", Java_com_vostel_joe_JoeTitle_nSetText, title, joeTitle_getText, u"", u""},
      {"label", Java_com_vostel_joe_JoeLabel_nSetText, label, joeLabel_getText, u"", u""},
      {"ticker", Java_com_vostel_joe_JoeTicker_nSetText, ticker, joeTicker_getText, u"", u""},
      {"button", Java_com_vostel_joe_JoeButton_nSetText, button, joeButton_getText, u"(none)", u"(none)"},
      {"alert title", Java_com_vostel_joe_JoeAlert_nSetTitle, alert, alertTitle, u"(none)", u""},
      {"alert message", Java_com_vostel_joe_JoeAlert_nSetMessage, alert, joeAlert_getMessage, u"(none)", u""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const VmWord p = peer(0, c.h);
    // Two characters above 0x7F arrive as UTF-8 bytes and must come back as the two UTF-16 units
    // shown.
    EXPECT_EQ(call(c.native, {p, string(1, "Gr\xC3\xBC\xC3\x9F")}), 0);
    EXPECT_EQ(joeText(c.text(c.h)), u"Gr\u00FC\u00DF");
    // A null string, passed as 0, gives each module its own no-text value, ofNull.
    EXPECT_EQ(call(c.native, {p, 0}), 0);
    EXPECT_EQ(joeText(c.text(c.h)), c.ofNull);
    // "x" is set first, so the empty string has to replace a text that was not empty.
    EXPECT_EQ(call(c.native, {p, string(1, "x")}), 0);
    EXPECT_EQ(call(c.native, {p, string(1, "")}), 0);
    EXPECT_EQ(joeText(c.text(c.h)), c.ofEmpty);
  }
  // A long text arrives whole.
  std::string longText(100000, 'a');
  longText.back() = 'z';
  EXPECT_EQ(call(Java_com_vostel_joe_JoeLabel_nSetText, {peer(0, label), string(1, longText)}), 0);
  const std::u16string got = joeText(joeLabel_getText(label));
  ASSERT_EQ(got.size(), 100000u);
  EXPECT_EQ(got.back(), u'z');
  joeTitle_destroy(title);
  joeLabel_destroy(label);
  joeTicker_destroy(ticker);
  joeButton_destroy(button);
  joeAlert_destroy(alert);
}

// The alert's natives: type, pictures and the ticker and gauge peers as
// children (null takes them out); after the alert is destroyed its ticker
// and gauge live on unparented, and their natives still run.
TEST_F(PeerNativesTest, AlertNatives) {
  const int32_t alert = call(Java_com_vostel_joe_JoeAlert_create, {kJoeOwnerAlert});
  const int32_t ticker = call(Java_com_vostel_joe_JoeTicker_create, {kJoeOwnerTicker});
  const int32_t gauge = call(Java_com_vostel_joe_JoeGauge_create, {kJoeOwnerAlertIndicator});
  const VmWord pa = peer(0, alert), pt = peer(1, ticker), pg = peer(2, gauge);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nSetType, {pa, 3}), 0);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nGetType, {pa}), 3);

  // The gauge's parent becomes the alert and the ticker becomes the alert's child 0.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nSetGauge, {pa, pg}), 0);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nSetTicker, {pa, pt}), 0);
  EXPECT_EQ(joeContainer_childAt(alert, 0), ticker);
  EXPECT_EQ(joeComponent_getParent(gauge), alert);
  // A null ticker unparents it; it is set again so the destroy below has a child to let go.
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nSetTicker, {pa, 0}), 0);
  EXPECT_EQ(joeComponent_getParent(ticker), kJoeNoParent);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nSetTicker, {pa, pt}), 0);

  const int32_t img = image(8, 8), off = surface(8, 8);
  // Setting the offscreen drops the image, and the last call clears the offscreen.
  call(Java_com_vostel_joe_JoeAlert_nSetImage, {pa, static_cast<VmWord>(img)});
  EXPECT_EQ(joeAlert_getImage(alert), img);
  call(Java_com_vostel_joe_JoeAlert_nSetOffScreen, {pa, static_cast<VmWord>(off)});
  EXPECT_EQ(joeAlert_getImage(alert), kJoeNoHandle);
  EXPECT_EQ(joeAlert_getOffScreen(alert), off);
  call(Java_com_vostel_joe_JoeAlert_nSetOffScreen, {pa, static_cast<VmWord>(kJoeNoHandle)});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeAlert_nGetViewY, {pa}), 0);

  // Destroying the alert unparents both its ticker and its gauge, and both keep working through
  // their natives.
  call(Java_com_vostel_joe_JoeAlert_destroy, {static_cast<VmWord>(alert)});
  EXPECT_EQ(joeComponent_getParent(ticker), kJoeNoParent);
  EXPECT_EQ(joeComponent_getParent(gauge), kJoeNoParent);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTicker_nSetText, {pt, string(3, "on")}), 0);
  call(Java_com_vostel_joe_JoeTicker_nTick, {pt});
  call(Java_com_vostel_joe_JoeGauge_nSetValue, {pg, 1});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeGauge_nGetValue, {pg}), 1);
  joeTicker_destroy(ticker);
  joeGauge_destroy(gauge);
}

// The ticker's tick, the button's pressed state and the gauge's setters
// and steps reach their modules with the receiver's handle.
TEST_F(PeerNativesTest, TickerButtonAndGaugeNatives) {
  const int32_t ticker = joeTicker_create(kJoeOwnerTicker);
  const VmWord pt = peer(0, ticker);
  // The ticker is given a 60 × 20 size before its text is set; one tick moves the text's offset
  // below 0.
  joeComponent_setSize(ticker, 60, 20);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeTicker_nSetText, {pt, string(1, "moving")}), 0);
  ASSERT_EQ(joeTicker_getOffset(ticker), 0);
  call(Java_com_vostel_joe_JoeTicker_nTick, {pt});
  EXPECT_LT(joeTicker_getOffset(ticker), 0);

  const int32_t button = joeButton_create(kJoeOwnerStringItem);
  const VmWord pb = peer(1, button);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeButton_nGetPressed, {pb}), 0);
  // The silent setter changes the pressed state, which the native then reports.
  joeButton_setPressedSilent(button, 1);
  EXPECT_EQ(call(Java_com_vostel_joe_JoeButton_nGetPressed, {pb}), 1);
  const int32_t img = image(8, 8), off = surface(8, 8);
  // Each image kind switches the content type: first to image, then to offscreen.
  call(Java_com_vostel_joe_JoeButton_nSetImage, {pb, static_cast<VmWord>(img)});
  EXPECT_EQ(joeButton_getContentType(button), kJoeButtonImage);
  EXPECT_EQ(joeButton_getImage(button), img);
  call(Java_com_vostel_joe_JoeButton_nSetOffScreen, {pb, static_cast<VmWord>(off)});
  EXPECT_EQ(joeButton_getContentType(button), kJoeButtonOffScreen);
  EXPECT_EQ(joeButton_getOffScreen(button), off);

  const int32_t gauge = joeGauge_create(kJoeOwnerGauge);
  const VmWord pg = peer(2, gauge);
  const auto value = [&] { return call(Java_com_vostel_joe_JoeGauge_nGetValue, {pg}); };
  call(Java_com_vostel_joe_JoeGauge_nSetMaxValue, {pg, 3});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeGauge_nGetMaxValue, {pg}), 3);
  // A value of 5 with a maximum of 3 is clamped to 3.
  call(Java_com_vostel_joe_JoeGauge_nSetValue, {pg, 5});
  EXPECT_EQ(value(), 3);
  call(Java_com_vostel_joe_JoeGauge_nSetMode, {pg, 1});
  EXPECT_EQ(call(Java_com_vostel_joe_JoeGauge_nGetMode, {pg}), 1);
  const int32_t maximum = call(Java_com_vostel_joe_JoeGauge_nGetMaxValue, {pg});
  // From the maximum an increment wraps to 0 and stores its argument 7; a decrement from 0 wraps
  // back to the maximum; idle keeps the value but stores its argument 2.
  call(Java_com_vostel_joe_JoeGauge_nSetValue, {pg, static_cast<VmWord>(maximum)});
  call(Java_com_vostel_joe_JoeGauge_nIncrement, {pg, 7});
  EXPECT_EQ(value(), 0);  // round past the maximum
  EXPECT_EQ(joeGauge_getStepArgument(gauge), 7);
  call(Java_com_vostel_joe_JoeGauge_nDecrement, {pg, 8});
  EXPECT_EQ(value(), maximum);
  call(Java_com_vostel_joe_JoeGauge_nIdle, {pg, 2});
  EXPECT_EQ(value(), maximum);
  EXPECT_EQ(joeGauge_getStepArgument(gauge), 2);

  joeTicker_destroy(ticker);
  joeButton_destroy(button);
  joeGauge_destroy(gauge);
}

// The constant natives in method-table order.
TEST_F(ToolkitFixture, ConstantNatives) {
  // Values are grouped by class name so each class's list keeps its declaration order.
  std::map<std::string, std::vector<int32_t>> values;
#define JOE_CALL_CONSTANT(cls, method, value) \
  values[#cls].push_back(call(Java_com_vostel_joe_##cls##_##method, {}));
  JOE_CONSTANT_NATIVES(JOE_CALL_CONSTANT)
#undef JOE_CALL_CONSTANT
  EXPECT_EQ(values["JoeComponent"],
            (std::vector<int32_t>{1, 0, 2, 1, 0, 5, 4, 3, 2, 1, 0, 0, 1, -1, 1, 0, 3, 2, 1, 0}));
  EXPECT_EQ(values["JoeMIDP"], (std::vector<int32_t>{277, 276, 264, 270, 269, 268, 263, 262, 260, 259, 258,
                                                     257, 266, 265, 275, 274, 272, 267, 271}));
  EXPECT_EQ(values["JoeAlert"], (std::vector<int32_t>{1, 2, 3, 4, 5}));
  EXPECT_EQ(values["JoeGauge"], (std::vector<int32_t>{0, 1}));
  // Exactly four classes declare constant natives.
  EXPECT_EQ(values.size(), 4u);
}

std::vector<int32_t> gRecord;

TEST_F(ToolkitFixture, JoeGUIEventRunsItsHandlerWithTheRecord) {
  ASSERT_NE(load("com/vostel/joe/AbstractJoeGUIEvent"), 0u);
  ASSERT_EQ(call(Java_com_vostel_joe_AbstractJoeGUIEvent_initIDs, {}), 1);
  object(0, "javax/microedition/lcdui/JoeGUIEvent");
  const char* fields[] = {"eventID", "componentHandle", "type", "param1", "param2", "param3", "param4"};
  // The seven fields get 100 to 106 so the record's order can be read from the values.
  for (int32_t i = 0; i < 7; ++i) setInt(0, fields[i], 100 + i);
  // The handler copies seven ints starting at eventId, which assumes the record lays them out in
  // that order without gaps.
  const JoeResponseHandler handler = [](const JoeEventRecord* r) {
    gRecord.assign(&r->eventId, &r->eventId + 7);
    return 5;
  };
  // The handler's address is stored as a word in the int field runHandler reads.
  setInt(0, "responseHandler",
         static_cast<int32_t>(vsWord_fromPointer(reinterpret_cast<const void*>(handler))));
  gRecord.clear();
  // Slot 0 of the parameter stack holds the receiver, and the parameter pointer is set only for
  // the call and reset afterwards.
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
    // Sync primitives, the queue ids, the event system and the running flag are all set up before
    // the UI thread's queue can be made; its id must be positive.
    ASSERT_TRUE(VmSyncCreate());
    vsEventQueueIds = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, 0};
    vsK6Event_initialize();
    vsVmState().running = 1;
    ui_ = call(Java_com_vostel_micro_event_UiEventThread_initEventQueue, {});
    ASSERT_GT(ui_, 0);
    joeEvent_setListener(&joeBridge_listener);
  }
  void TearDown() override {
    // The bridge is reset before the VM is marked stopped and the fixture torn down.
    joeBridge_reset();
    vsVmState().running = 0;
    ToolkitFixture::TearDown();
  }
  // The next event of the UI thread's queues, empty when none.
  std::vector<uint32_t> next() {
    // Returns the next event's words copied out, or an empty vector when every queue is empty.
    int32_t count = 0;
    const uint32_t* words = vsK6Event_getNextEvent(ui_, &count);
    if (words == nullptr) return {};
    return std::vector<uint32_t>(words, words + count);
  }
  static uint32_t word(const void* p) { return vsWord_fromPointer(p); }

  int32_t ui_ = 0;
};

// A response handler that does nothing; only its address matters, as the event's last word.
int32_t work(const JoeEventRecord*) { return 0; }

TEST_F(BridgeTest, EventsBecomeCallbackEvents) {
  const int32_t h = make(kJoeKindDateField);
  // The call event arrives with code 0x10004, the value the deferredCall native answers, then the
  // four parameters, a 0 and the handler's address.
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
  // Thirty posts overflow the queue; the full message is traced once and the refused events are
  // kept.
  for (int32_t i = 0; i < 30; ++i) joeEvent_postCode(h, kJoeEventActivated, i);
  const std::string trace = vsTestPort_stopCapture().trace;
  EXPECT_EQ(trace, "GUI event queue full!\n");
  std::vector<uint32_t> order;
  // Each round drains every queued event, keeping its first parameter, then reposts refused ones;
  // at most five rounds, and the values must come out 0 to 29 in order.
  for (int round = 0; round < 5 && order.size() < 30; ++round) {
    for (std::vector<uint32_t> e; !(e = next()).empty();) order.push_back(e[4]);
    call(Java_javax_microedition_lcdui_JoeGUIEvent_postRefused, {});
  }
  std::vector<uint32_t> want;
  for (uint32_t i = 0; i < 30; ++i) want.push_back(i);
  EXPECT_EQ(order, want);
  // After the drain, postRefused has nothing left to post and answers 0.
  EXPECT_EQ(joeBridge_postRefused(), 0);
  destroy(h);
}

}  // namespace natives_test
