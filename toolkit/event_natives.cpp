// The natives of the toolkit's event classes (see event_natives.h).
#include "toolkit/event_natives.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "port/host/vm_keys.h"
#include "toolkit/event.h"
#include "toolkit/gui_event_bridge.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/native_roots.h"
#include "vm/services/memory/memory_service.h"

// Keys travel from the VM's key queue to the components unchanged.
static_assert(kJoeKeyPressed == kVmKeyPressed && kJoeKeyReleased == kVmKeyReleased);
static_assert(kJoeKeyRepeated == kVmKeyRepeated && kJoeKeyClicked == kVmKeyClicked);
static_assert(kJoeKeyStar == kVmKeyStar && kJoeKeyPound == kVmKeyPound && kJoeKeyLeft == kVmKeyLeft);
// Select is the VM's action key, and the three soft keys are its left, right and back keys.
static_assert(kJoeKeyDown == kVmKeyDown && kJoeKeySelect == kVmKeyAction);
static_assert(kJoeKeySoft1 == kVmKeySoftLeft && kJoeKeySoft2 == kVmKeySoftRight &&
              kJoeKeySoft3 == kVmKeyBack);

namespace {

// The field ids of AbstractJoeGUIEvent, in the order of the record a
// response handler receives, then the handler's own.
enum : int32_t { kFieldEventId, kFieldComponent, kFieldType, kFieldParam1, kFieldHandler = 7, kFields };
// The names pair with the enum above. Indices 3 to 6 are param1 to param4, reached as kFieldParam1
// + i, and index 7 is the handler.
constexpr const char* kFieldNames[kFields] = {"eventID", "componentHandle", "type",   "param1",
                                              "param2",  "param3",          "param4", "responseHandler"};

// Null until initIDs allocates the block; runHandler does nothing while it is null.
VS_VMBSS(VmPtr<int32_t>) gFieldIds;

// One frame and one slot serve every runHandler call. The slot holds the event object while its
// fields are read.
VS_VMBSS(NativeFrame) gRunFrame;
VS_VMBSS(VmRef[1]) gRunSlots;

}  // namespace

extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_initIDs() {
  // Eight ints, one id for each name in kFieldNames.
  auto* ids = static_cast<int32_t*>(vsMemory_allocPointer(kFields * static_cast<int32_t>(sizeof(int32_t))));
  // When allocation fails, initIDs returns 0 and leaves gFieldIds as it was.
  if (ids == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  gFieldIds = ids;
  const VmRef eventClass = vsNativeMethod_lookupClass("com/vostel/joe/AbstractJoeGUIEvent");
  if (eventClass != 0) {
    // Every field is looked up with signature "I", the handler too, since its address travels as a
    // 32-bit int.
    for (int32_t i = 0; i < kFields; ++i) ids[i] = vsNativeMethod_getFieldId(kFieldNames[i], "I", eventClass);
  }
  // 1 only when the class was found and the ids were looked up.
  vsNativeMethod_setReturnInt(eventClass != 0 ? 1 : 0);
}

// Each of these natives returns a toolkit event code, so Java compares against the same ids the
// components post.
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_contentChanged() {
  vsNativeMethod_setReturnInt(kJoeEventChanged);
}
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_deferredCall() {
  vsNativeMethod_setReturnInt(kJoeEventCall);
}
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_deactivated() {
  vsNativeMethod_setReturnInt(kJoeEventDeactivated);
}
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_activated() {
  vsNativeMethod_setReturnInt(kJoeEventActivated);
}
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_editEnded() {
  vsNativeMethod_setReturnInt(kJoeEventEditEnded);
}
extern "C" void Java_com_vostel_joe_AbstractJoeGUIEvent_repaint() {
  vsNativeMethod_setReturnInt(kJoeEventRepaint);
}

extern "C" void Java_javax_microedition_lcdui_JoeGUIEvent_runHandler() {
  const int32_t* ids = gFieldIds.get();
  if (ids == nullptr) return;
  // Pushed before the object is fetched and popped only at the end, so the slot stays valid while
  // every field is read.
  vsNativeMethod_pushLocalFrame(1, &gRunFrame, gRunSlots);
  vsNativeMethod_getThis(&gRunSlots[0]);
  // Read as an unsigned word and widened to a pointer for the call below.
  const uint32_t handler =
      static_cast<uint32_t>(vsNativeMethod_getIntField(ids[kFieldHandler], gRunSlots[0]));
  JoeEventRecord record;
  record.eventId = vsNativeMethod_getIntField(ids[kFieldEventId], gRunSlots[0]);
  record.component = vsNativeMethod_getIntField(ids[kFieldComponent], gRunSlots[0]);
  record.type = vsNativeMethod_getIntField(ids[kFieldType], gRunSlots[0]);
  for (int32_t i = 0; i < 4; ++i)
    record.params[i] = vsNativeMethod_getIntField(ids[kFieldParam1 + i], gRunSlots[0]);
  // A zero handler skips the call, but the frame is still popped. The handler's answer is dropped.
  if (handler != 0) reinterpret_cast<JoeResponseHandler>(static_cast<uintptr_t>(handler))(&record);
  vsNativeMethod_popLocalFrame(&gRunFrame);
}

extern "C" void Java_javax_microedition_lcdui_JoeGUIEvent_postRefused() { joeBridge_postRefused(); }

// Returns the toolkit's release code, which the asserts above tie to the VM's own.
extern "C" void Java_com_vostel_joe_JoeKeyEvent_released() { vsNativeMethod_setReturnInt(kJoeKeyReleased); }
