// The natives of JoeComponent and JoeMIDP, the start-up and the toolkit's
// lifecycle hooks (see component_natives.h).
#include "toolkit/component_natives.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/component.h"
#include "toolkit/drawing.h"
#include "toolkit/gui_event_bridge.h"
#include "toolkit/joe_defs.h"
#include "toolkit/modules.h"
#include "toolkit/service_table.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/native_roots.h"
#include "vm/services/lifecycle/vm_hooks.h"
#include "vm/services/memory/memory_service.h"

namespace {

// The hook table must outlive its registration, since vsVmHooks_register gets its address. The
// cell holds the field id of joeHandle that every handle read uses.
struct StartState {
  VsVmHookTable hooks;
  VmPtr<int32_t> handleFieldCell;
};
VS_VMBSS(StartState) gStart;

// Stops the toolkit, and with it the bridge's waiting events.
int32_t stopAll() {
  // The bridge is reset after the modules finish, so events posted while they finish are cleared
  // as well.
  const int32_t result = joeModules_finAll();
  joeBridge_reset();
  return result;
}

// The VM's stopped hook; its argument is not used.
void onStopped(VmPtr<VsVmHookTable>*) { stopAll(); }

// The receiver's frame: the toolkit never calls Java, so no instance native
// runs inside another and one frame serves them all.
VS_VMBSS(NativeFrame) gReceiverFrame;
// One rooted slot keeps the receiver alive while its handle field is read and the wrapped function
// runs.
VS_VMBSS(VmRef[1]) gReceiverSlots;
// The receiver and one reference argument (a string or another peer).
VS_VMBSS(NativeFrame) gPairFrame;
// Slot 0 holds the receiver and slot 1 the reference argument, in both passText and callPeer.
VS_VMBSS(VmRef[2]) gPairSlots;

// An instance native's call: its int arguments popped (kept in Java order),
// then the receiver, rooted until the call ends.
template <int32_t kCount>
class InstanceCall {
 public:
  InstanceCall() {
    // Arguments pop last first: for a Java call f(a, b) the top of the stack is b, so i runs
    // downward and args ends as {a, b}.
    for (int32_t i = kCount - 1; i >= 0; --i) args[i] = vsNativeMethod_popInt();
    vsNativeMethod_pushLocalFrame(1, &gReceiverFrame, gReceiverSlots);
    // The receiver lies beneath the int arguments, so it pops only after all of them. It is rooted
    // in the slot before its field is read.
    gReceiverSlots[0] = static_cast<VmRef>(vsNativeMethod_popInt());
    handle = joeNative_getHandle(gReceiverSlots[0]);
  }
  // The frame is popped when the call object goes out of scope, after the wrapped function
  // returns, so the receiver stays rooted throughout.
  ~InstanceCall() { vsNativeMethod_popLocalFrame(&gReceiverFrame); }
  InstanceCall(const InstanceCall&) = delete;
  InstanceCall& operator=(const InstanceCall&) = delete;

  int32_t handle;
  // A zero-length array is not allowed, so kCount 0 still gets one unused zero element.
  int32_t args[kCount > 0 ? kCount : 1] = {};
};

// True once the drawing row's bit is set in the modules' second word.
bool drawingStarted() { return (joeModules_word2() & joeModules_rows[kJoeRowDrawing].mask2) != 0; }

}  // namespace

int32_t joeNatives_start(const JoeServiceTable* table) {
  // If any module fails to start, this returns 0 before the listener or hooks are set.
  if (joeModules_initAll(0, nullptr, table) < 0) return 0;
  joeEvent_setListener(&joeBridge_listener);
  // Only the stopped hook is given; the other three entries are null.
  gStart.hooks = vsVmHooks_make(nullptr, nullptr, nullptr, &onStopped);
  if (vsVmHooks_register(&gStart.hooks) == 0) {
    stopAll();
    return 0;
  }
  // Until the cell is stored, joeNatives_handleFieldId answers -1.
  auto* cell = static_cast<int32_t*>(table->memAlloc(sizeof(int32_t)));
  if (cell == nullptr) {
    // The hooks stay registered; onStopped finds nothing started.
    stopAll();
    return 0;
  }
  gStart.handleFieldCell = cell;
  const VmRef joeComponent = vsNativeMethod_lookupClass("com/vostel/joe/JoeComponent");
  if (joeComponent == 0) return 0;
  *cell = vsNativeMethod_getFieldId("joeHandle", "I", joeComponent);
  return 1;
}

int32_t joeNatives_handleFieldId() { return gStart.handleFieldCell ? *gStart.handleFieldCell.get() : -1; }

extern "C" void Java_com_vostel_joe_JoeComponent_startToolkit() {
  // Java gets 1 when every start step succeeded, and 0 otherwise.
  vsNativeMethod_setReturnInt(joeNatives_start(&joeServiceTable_vm));
}

int32_t joeNative_getHandle(VmWord object) {
  // Every caller here passes an object already held in a rooted slot.
  return vsNativeMethod_getIntField(joeNatives_handleFieldId(), object);
}

void joeNative_callVoid(void (*function)(int32_t handle)) {
  const InstanceCall<0> call;
  function(call.handle);
}

void joeNative_callInt(int32_t (*function)(int32_t handle)) {
  const InstanceCall<0> call;
  vsNativeMethod_setReturnInt(function(call.handle));
}

void joeNative_callVoidInt(void (*function)(int32_t handle, int32_t value)) {
  const InstanceCall<1> call;
  function(call.handle, call.args[0]);
}

// Unlike the other helpers, it also hands the answer back to its C++ caller.
int32_t joeNative_callIntInt(int32_t (*function)(int32_t handle, int32_t value)) {
  const InstanceCall<1> call;
  const int32_t answer = function(call.handle, call.args[0]);
  vsNativeMethod_setReturnInt(answer);
  return answer;
}

void joeNative_callVoidIntInt(void (*function)(int32_t handle, int32_t first, int32_t second)) {
  const InstanceCall<2> call;
  function(call.handle, call.args[0], call.args[1]);
}

namespace {

// Calls the setter with the string argument's characters (see callText);
// the setter's answer, -1 when no buffer for the characters could be had.
int32_t passText(int32_t (*setText)(int32_t handle, const uint16_t* chars, int32_t length)) {
  vsNativeMethod_pushLocalFrame(2, &gPairFrame, gPairSlots);
  // Java pushed the receiver and then the string, so the string pops first into slot 1.
  gPairSlots[1] = static_cast<VmRef>(vsNativeMethod_popInt());
  gPairSlots[0] = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t length = gPairSlots[1] == 0 ? 0 : vsNativeMethod_getStringLength(&gPairSlots[1]);
  static const uint16_t kEmpty = 0;
  // A null string gives length 0 and null chars. A non-null empty string gives length 0 and a
  // pointer to a single zero, so the setter can tell them apart.
  const uint16_t* chars = gPairSlots[1] == 0 ? nullptr : &kEmpty;
  uint16_t* buffer = nullptr;
  int32_t result = kJoeNoHandle;
  if (length > 0) {
    // Two bytes per UTF-16 unit: a five-character string takes 10 bytes.
    buffer = static_cast<uint16_t*>(vsMemory_allocPointer(2 * length));
    if (buffer != nullptr) vsNativeMethod_getStringRegion(&gPairSlots[1], 0, length, buffer);
    chars = buffer;
  }
  // If the buffer could not be had, the setter is skipped and the answer stays kJoeNoHandle.
  if (length == 0 || buffer != nullptr) result = setText(joeNative_getHandle(gPairSlots[0]), chars, length);
  // The buffer is freed once the setter returns, so a setter that keeps the characters must copy
  // them.
  if (buffer != nullptr) vsMemory_freePointer(buffer);
  vsNativeMethod_popLocalFrame(&gPairFrame);
  return result;
}

}  // namespace

void joeNative_callVoidInt5(void (*function)(int32_t handle, int32_t a, int32_t b, int32_t c, int32_t d,
                                             int32_t e)) {
  const InstanceCall<5> call;
  function(call.handle, call.args[0], call.args[1], call.args[2], call.args[3], call.args[4]);
}

void joeNative_callText(int32_t (*setText)(int32_t handle, const uint16_t* chars, int32_t length)) {
  // The setter's answer goes to Java as it is, including -1 after a failed copy; nothing is
  // thrown.
  vsNativeMethod_setReturnInt(passText(setText));
}

void joeNative_setText(int32_t (*setText)(int32_t handle, const uint16_t* chars, int32_t length)) {
  // Any negative answer, from a failed copy or from the setter itself, throws OutOfMemoryError.
  if (passText(setText) < 0) vsNativeMethod_throwException("java/lang/OutOfMemoryError");
}

namespace {
VS_VMBSS(NativeFrame) gTextsFrame;
// Slot 0 holds the receiver and slots 1..count the strings, so count must not exceed
// kJoeNativeTexts.
VS_VMBSS(VmRef[kJoeNativeTexts + 1]) gTextsSlots;
}  // namespace

void joeNative_callTexts(int32_t ints, int32_t count, JoeTextsSetter setter) {
  vsNativeMethod_pushLocalFrame(count + 1, &gTextsFrame, gTextsSlots);
  // For a Java call f(v, s1, s2), the strings pop last first into slots 2 and 1, then the one
  // optional int, then the receiver.
  for (int32_t i = count; i >= 1; --i) gTextsSlots[i] = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t value = ints > 0 ? vsNativeMethod_popInt() : 0;
  gTextsSlots[0] = static_cast<VmRef>(vsNativeMethod_popInt());
  static const uint16_t kEmpty = 0;
  const uint16_t* chars[kJoeNativeTexts] = {};
  uint16_t* buffers[kJoeNativeTexts] = {};
  int32_t lengths[kJoeNativeTexts] = {};
  bool copied = true;
  for (int32_t i = 0; i < count; ++i) {
    VmRef* text = &gTextsSlots[i + 1];
    // A null string leaves its chars null and its length 0, while an empty string gets a pointer
    // to a zero.
    if (*text == 0) continue;
    lengths[i] = vsNativeMethod_getStringLength(text);
    chars[i] = &kEmpty;
    if (lengths[i] == 0) continue;
    buffers[i] = static_cast<uint16_t*>(vsMemory_allocPointer(2 * lengths[i]));
    if (buffers[i] == nullptr) {
      // Copying stops at the first failed allocation. The setter is skipped and the answer is -1,
      // but buffers already filled are still freed below.
      copied = false;
      break;
    }
    vsNativeMethod_getStringRegion(text, 0, lengths[i], buffers[i]);
    chars[i] = buffers[i];
  }
  const int32_t result = copied ? setter(joeNative_getHandle(gTextsSlots[0]), value, chars, lengths) : -1;
  // Entries past count, and those for null or empty strings, stay null and are skipped.
  for (uint16_t* buffer : buffers)
    if (buffer != nullptr) vsMemory_freePointer(buffer);
  vsNativeMethod_popLocalFrame(&gTextsFrame);
  vsNativeMethod_setReturnInt(result);
}

void joeNative_callPeer(int32_t (*function)(int32_t handle, int32_t other)) {
  vsNativeMethod_pushLocalFrame(2, &gPairFrame, gPairSlots);
  gPairSlots[1] = static_cast<VmRef>(vsNativeMethod_popInt());
  gPairSlots[0] = static_cast<VmRef>(vsNativeMethod_popInt());
  // A null peer passes kJoeNoHandle, without reading any field.
  const int32_t other = gPairSlots[1] == 0 ? kJoeNoHandle : joeNative_getHandle(gPairSlots[1]);
  const int32_t result = function(joeNative_getHandle(gPairSlots[0]), other);
  vsNativeMethod_popLocalFrame(&gPairFrame);
  vsNativeMethod_setReturnInt(result);
}

void joeNative_create(int32_t (*create)(uint32_t owner)) {
  // The only argument is the owner word; no receiver is popped.
  const int32_t handle = create(static_cast<uint32_t>(vsNativeMethod_popInt()));
  // A failed create throws OutOfMemoryError and sets no return value.
  if (handle == kJoeNoHandle) {
    vsNativeMethod_throwException("java/lang/OutOfMemoryError");
    return;
  }
  vsNativeMethod_setReturnInt(handle);
}

// The handle arrives as an argument, not through a receiver's field.
void joeNative_destroy(void (*destroy)(int32_t handle)) { destroy(vsNativeMethod_popInt()); }

void joeNative_finalize(void (*destroy)(int32_t handle)) {
  const VmRef self = vsNativeMethod_getThisObject();
  const int32_t h = joeNative_getHandle(self);
  if (h == kJoeNoHandle) return;
  // The field is cleared before destroy, so a second finalize finds kJoeNoHandle and returns
  // early.
  vsNativeMethod_setIntField(joeNatives_handleFieldId(), self, kJoeNoHandle);
  destroy(h);
}

extern "C" void Java_com_vostel_joe_JoeComponent_nativeUIGraphicsInit() {
  // Throws OutOfMemoryError when the drawing row has not started or refreshing the screen context
  // answers nonzero, and returns 1 otherwise.
  if (!drawingStarted() || joeScreen_refreshContext() != 0) {
    vsNativeMethod_throwException("java/lang/OutOfMemoryError");
    return;
  }
  vsNativeMethod_setReturnInt(1);
}

extern "C" void Java_com_vostel_joe_JoeComponent_nGetDefault() {
  vsNativeMethod_setReturnInt(static_cast<int32_t>(joeComponent_getDefault(vsNativeMethod_popInt())));
}
extern "C" void Java_com_vostel_joe_JoeComponent_nScreenContext() {
  vsNativeMethod_setReturnInt(joeScreen_getContext());
}
extern "C" void Java_com_vostel_joe_JoeComponent_nBroadcastInputMode() { joeComponent_broadcastInputMode(); }
extern "C" void Java_com_vostel_joe_JoeComponent_nSetInputMode() {
  joeComponent_setInputMode(vsNativeMethod_popInt());
}
extern "C" void Java_com_vostel_joe_JoeComponent_nFontId() {
  const auto font = static_cast<VmRef>(vsNativeMethod_popInt());
  // Looks up the font object's _nId field by name on each call, not through a cached id.
  vsNativeMethod_setReturnInt(vsNativeMethod_getFieldByName("_nId", "I", font));
}

// Each instance native below only picks the call helper that matches its function's signature.
extern "C" void Java_com_vostel_joe_JoeComponent_nKind() { joeNative_callInt(&joeComponent_getKind); }
extern "C" void Java_com_vostel_joe_JoeComponent_nSetActivateOnFocus() {
  joeNative_callVoidInt(&joeComponent_setActivateOnFocus);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nGetActivateOnFocus() {
  joeNative_callInt(&joeComponent_getActivateOnFocus);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nSetState() {
  joeNative_callVoidInt(&joeComponent_setState);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nGetState() { joeNative_callInt(&joeComponent_getState); }
extern "C" void Java_com_vostel_joe_JoeComponent_nSetHAlign() {
  joeNative_callVoidInt(&joeComponent_setHAlign);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nSetLocation() {
  joeNative_callVoidIntInt(&joeComponent_setLocation);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nGetX() { joeNative_callInt(&joeComponent_getX); }
extern "C" void Java_com_vostel_joe_JoeComponent_nGetY() { joeNative_callInt(&joeComponent_getY); }
extern "C" void Java_com_vostel_joe_JoeComponent_nSetSize() {
  joeNative_callVoidIntInt(&joeComponent_setSize);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nGetWidth() { joeNative_callInt(&joeComponent_getWidth); }
extern "C" void Java_com_vostel_joe_JoeComponent_nGetHeight() { joeNative_callInt(&joeComponent_getHeight); }
extern "C" void Java_com_vostel_joe_JoeComponent_nPreferredWidth() {
  joeNative_callInt(&joeComponent_getPreferredWidth);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nPreferredHeight() {
  joeNative_callInt(&joeComponent_getPreferredHeight);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nPreferredWidthFor() {
  joeNative_callIntInt(&joeComponent_getPreferredWidthFor);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nPreferredHeightFor() {
  joeNative_callIntInt(&joeComponent_getPreferredHeightFor);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nMinimumWidth() {
  joeNative_callInt(&joeComponent_getMinimumWidth);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nMinimumHeight() {
  joeNative_callInt(&joeComponent_getMinimumHeight);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nSetFont() { joeNative_callVoidInt(&joeComponent_setFont); }
extern "C" void Java_com_vostel_joe_JoeComponent_nSetBoxFlag() {
  joeNative_callVoidInt(&joeComponent_setBoxFlag);
}
extern "C" void Java_com_vostel_joe_JoeComponent_nShow() { joeNative_callVoidInt(&joeComponent_show); }
extern "C" void Java_com_vostel_joe_JoeComponent_nPaint() { joeNative_callVoidInt(&joeComponent_paint); }
extern "C" void Java_com_vostel_joe_JoeComponent_nHide() { joeNative_callVoid(&joeComponent_hide); }
extern "C" void Java_com_vostel_joe_JoeComponent_nKey() {
  const InstanceCall<3> call;
  // The record holds the receiver's handle, then the three ints in Java order.
  const JoeKeyRecord key = {call.handle, call.args[0], call.args[1], call.args[2]};
  vsNativeMethod_setReturnInt(joeComponent_key(&key));
}
extern "C" void Java_com_vostel_joe_JoeComponent_nPointer() {
  const InstanceCall<4> call;
  // The four Java ints become the pointer record's words in order.
  const JoePointerRecord pointer = {call.handle, {call.args[0], call.args[1], call.args[2], call.args[3]}};
  vsNativeMethod_setReturnInt(joeComponent_pointer(&pointer));
}

// Applies JOE_DEFINE_CONSTANT_NATIVE to each entry of the JOE_CONSTANT_NATIVES list.
JOE_CONSTANT_NATIVES(JOE_DEFINE_CONSTANT_NATIVE)
