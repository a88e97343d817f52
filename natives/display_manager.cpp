// The display manager's glue (see display_manager.h).
#include "natives/display_manager.h"

#include <cstring>

#include "ce/substrate/vm_sections.h"
#include "port/device.h"
#include "port/jk_video.h"
#include "port/kjava_gfx/jk_gfx_video.h"
#include "vm/core/interp/exceptions.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_list.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/vm_hooks.h"
#include "vm/services/memory/memory_service.h"
#include "vm/services/memory/trace_log.h"

namespace {

constexpr char kMidletClass[] = "javax/microedition/midlet/MIDlet";
constexpr char kUIGraphicsClass[] = "javax/microedition/lcdui/UIGraphics";
// The field names are in the order of the record that vsUIGraphics_getFieldRecord returns: clip x,
// y, w, h, id, then the two origin offsets.
constexpr const char* kUIGraphicsFields[kVsUIGraphicsFieldCount] = {
    "_nClipX", "_nClipY", "_nClipW", "_nClipH", "_nId", "_nOriginOffsetX", "_nOriginOffsetY"};
constexpr int32_t kScreenOptionExitStatus = -127;

// Kept in the VM's bss section, so every field starts at zero and the pointers start empty.
struct DisplayManagerState {
  int32_t accessCount;
  // Copies made with copyName. Nothing here frees them.
  VmPtr<const char> accessClasses[kVsAccessClassSlots];
  VmPtr<VsList> nullDisplayables;
  VmPtr<int32_t> uiGraphicsFields;
  int32_t stateFieldId;
  // A separate flag caches the looked-up id whatever value it has, including a failed look-up.
  int32_t stateFieldLooked;
  // The screen locks Java holds (OnScreenGraphics), and the stop hook that
  // gives back those a thread still held when the run ended.
  int32_t screenLocks;
  int32_t screenHookSet;
  VsVmHookTable screenHook;
};
VS_VMBSS(DisplayManagerState) gState{};

// The run has ended with a paint pass between lock and unlock (its thread
// ended mid-paint): the lock is given back, or the screen's owner waits on
// it for ever. The half-painted frame is not shown.
void releaseScreenLocks(VmPtr<VsVmHookTable>*) {
  // One unlock is made for each lock still counted. Passing 0 means the frame is not shown. The
  // count ends at 0.
  for (; gState.screenLocks > 0; --gState.screenLocks) JkVideoUnlock(0);
}

// A copy of the name in a block of the memory service, or null.
const char* copyName(const char* name) {
  // Copies length + 1 bytes so that the terminator is included.
  const size_t length = std::strlen(name);
  auto* copy = static_cast<char*>(vsMemory_allocPointer(static_cast<int32_t>(length + 1)));
  if (copy != nullptr) std::memcpy(copy, name, length + 1);
  return copy;
}

// List items are words that hold pointers to the copied names.
const char* nameOf(VmWord item) { return vsWord_toPointer<const char>(item); }

int32_t appendName(const char* name) {
  const char* copy = copyName(name);
  if (copy == nullptr) return -1;
  // When the append fails, the copy is freed and -1 is returned, so the list never holds a name it
  // does not own.
  if (vsList_append(gState.nullDisplayables.get(), vsWord_fromPointer(copy)) != 0) {
    vsMemory_freePointer(const_cast<char*>(copy));
    return -1;
  }
  return 0;
}

void lookUpStateField() {
  if (gState.stateFieldLooked != 0) return;
  gState.stateFieldId = vsNativeMethod_getFieldIdByClassName("_state", "I", kMidletClass);
  gState.stateFieldLooked = 1;
}

}  // namespace

int32_t vsMidp2DispManager_registerAccessClass(const char* className) {
  if (className == nullptr) {
    vsTraceLog_error("[vsMidp2DispManager_registerAccessClass] className is NULL.\n");
    return -1;
  }
  // A full table is refused before duplicates are checked.
  if (gState.accessCount >= kVsAccessClassSlots) {
    vsTraceLog_error("[vsMidp2DispManager_registerAccessClass] table is full.(%d)\n", gState.accessCount);
    return -1;
  }
  for (int32_t i = 0; i < gState.accessCount; ++i) {
    // Names are compared exactly with strcmp, letter case included.
    if (std::strcmp(gState.accessClasses[i].get(), className) == 0) {
      vsTraceLog_warning("[vsMidp2DispManager_registerAccessClass] already registered.(%s)\n", className);
      return -1;
    }
  }
  const char* copy = copyName(className);
  if (copy == nullptr) return -1;
  gState.accessClasses[gState.accessCount] = copy;
  // Answers the new count, so the first registration answers 1. Success is thus always positive
  // and failure is -1.
  return ++gState.accessCount;
}

int32_t vsMidp2DispManager_getAccessClassCount() { return gState.accessCount; }

const char* vsMidp2DispManager_getAccessClass(int32_t index) {
  // Out-of-range indices answer null, which nGetAccessClass turns into IllegalArgumentException.
  return index >= 0 && index < gState.accessCount ? gState.accessClasses[index].get() : nullptr;
}

int32_t vsMidp2DispManager_createNullDisplayableList() {
  // An existing list answers 0 without appending the default class again.
  if (gState.nullDisplayables) return 0;
  auto* list = static_cast<VsList*>(vsMemory_allocPointer(static_cast<int32_t>(sizeof(VsList))));
  if (list == nullptr) return -1;
  vsList_init(list);
  gState.nullDisplayables = list;
  // A new list starts with kVsNullDisplayableClass. The result is that of this append.
  return appendName(kVsNullDisplayableClass);
}

bool vsMidp2DispManager_hasNullDisplayableList() { return static_cast<bool>(gState.nullDisplayables); }

int32_t vsMidp2DispManager_addNullDisplayable(const char* className) {
  // The list is created on demand. Duplicate names are not checked, so a name added twice needs
  // two removals.
  if (className == nullptr || vsMidp2DispManager_createNullDisplayableList() != 0) return -1;
  return appendName(className);
}

void vsMidp2DispManager_removeNullDisplayable(const char* className) {
  if (className == nullptr || !gState.nullDisplayables) return;
  // The list is walked node by node. Only the first matching name is removed.
  for (VmWord node = gState.nullDisplayables->head; node != 0;
       node = vsWord_toPointer<VsListNode>(node)->next) {
    const VmWord item = vsWord_toPointer<VsListNode>(node)->item;
    if (std::strcmp(nameOf(item), className) == 0) {
      // The item is unlinked before its string is freed, because the list compares by the item
      // word.
      vsList_remove(gState.nullDisplayables.get(), item);
      vsMemory_freePointer(const_cast<char*>(nameOf(item)));
      return;
    }
  }
}

bool vsMidp2DispManager_isNullDisplayable(const VmRef* objHandle) {
  // A null reference always counts as a null displayable.
  if (*objHandle == 0) return true;
  if (!gState.nullDisplayables) return false;
  VmHandle cls;
  vsHandle_pushEmpty(&cls);
  bool found = false;
  for (VmWord node = gState.nullDisplayables->head; node != 0 && !found;
       node = vsWord_toPointer<VsListNode>(node)->next) {
    // Each name is resolved to a class on every call. Names that resolve to no class are skipped,
    // and the walk stops at the first match.
    vsNativeMethod_findClassInto(nameOf(vsWord_toPointer<VsListNode>(node)->item), &cls.object);
    found = cls.object != 0 && vsNativeMethod_isInstanceOf(objHandle, &cls.object) != 0;
  }
  vsHandle_close(&cls);
  return found;
}

const int32_t* vsUIGraphics_getFieldRecord() { return gState.uiGraphicsFields.get(); }

extern "C" void Java_javax_microedition_lcdui_ScreenOption_nTerminate() {
  vsNativeMethod_exit(kScreenOptionExitStatus);
}

extern "C" void Java_javax_microedition_lcdui_ScreenOption_nIsAvailable() { vsNativeMethod_setReturnInt(0); }

extern "C" void Java_javax_microedition_lcdui_OnScreenGraphics_nLock() {
  if (gState.screenHookSet == 0) {
    // Only the stop slot is filled, so the locks are released when the run ends.
    gState.screenHook = vsVmHooks_make(nullptr, nullptr, nullptr, &releaseScreenLocks);
    if (vsVmHooks_register(&gState.screenHook) == 0)
      vsTraceLog_error("[OnScreenGraphics] no stop hook: a lock held at the end stays held.\n");
    // The flag is set even when registration failed, so registration is tried only once.
    gState.screenHookSet = 1;
  }
  JkVideoLock();
  // The lock is counted only after JkVideoLock returns.
  ++gState.screenLocks;
}

extern "C" void Java_javax_microedition_lcdui_OnScreenGraphics_nUnlock() {
  // The count never drops below 0. The boolean parameter 1 decides whether the frame is shown.
  if (gState.screenLocks > 0) --gState.screenLocks;
  JkVideoUnlock(vsNativeMethod_getParameterBoolean(1) != 0 ? 1 : 0);
}

extern "C" void Java_javax_microedition_lcdui_AlertType_nPlaySound() {
  // A device result above 0 answers true.
  vsNativeMethod_setReturnInt(JkDevicePlayAlertSound(vsNativeMethod_getParameterInt(1)) > 0 ? 1 : 0);
}

extern "C" void Java_javax_microedition_lcdui_UIGraphics_nInitialize() {
  const VmRef cls = vsNativeMethod_lookupClass(kUIGraphicsClass);
  if (cls == 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  VmHandle keep;
  // The class is held in a handle across the allocation and the field look-ups.
  vsHandle_push(&keep, cls);
  // The record is allocated once and reused, while the ids are fetched again on each call.
  if (!gState.uiGraphicsFields) {
    gState.uiGraphicsFields = static_cast<int32_t*>(
        vsMemory_allocPointer(kVsUIGraphicsFieldCount * static_cast<int32_t>(sizeof(int32_t))));
  }
  int32_t* record = gState.uiGraphicsFields.get();
  if (record != nullptr) {
    for (int32_t i = 0; i < kVsUIGraphicsFieldCount; ++i) {
      record[i] = vsNativeMethod_getFieldId(kUIGraphicsFields[i], "I", keep.object);
    }
  }
  vsHandle_close(&keep);
  // Answers -1 when the class or the record is missing, else 0.
  vsNativeMethod_setReturnInt(record != nullptr ? 0 : -1);
}

extern "C" void Java_javax_microedition_lcdui_DisplayManager_nInitialize() { lookUpStateField(); }

extern "C" void Java_javax_microedition_lcdui_DisplayManager_nGetState() {
  lookUpStateField();  // may allocate: the parameter is read after it
  const VmRef midlet = static_cast<VmRef>(vsNativeMethod_getParameterInt(1));
  if (midlet == 0) {
    // A null MIDlet throws NullPointerException and sets no result.
    vsNativeMethod_throwException(kNullPointerClass);
    return;
  }
  vsNativeMethod_setReturnInt(vsNativeMethod_getIntField(gState.stateFieldId, midlet));
}

extern "C" void Java_javax_microedition_lcdui_DisplayManager_nNotify() {
  const auto a = static_cast<uint32_t>(vsNativeMethod_getParameterInt(1));
  const auto b = static_cast<uint32_t>(vsNativeMethod_getParameterInt(2));
  // Java's int arithmetic: the sum wraps.
  JkVideoNotifyStub(a != 0 ? a + 1 - b : 0);
}

extern "C" void Java_javax_microedition_lcdui_DisplayManager_nGetAccessClassCount() {
  vsNativeMethod_setReturnInt(vsMidp2DispManager_getAccessClassCount());
}

extern "C" void Java_javax_microedition_lcdui_DisplayManager_nGetAccessClass() {
  const char* name = vsMidp2DispManager_getAccessClass(vsNativeMethod_getParameterInt(1));
  if (name == nullptr) {
    vsNativeMethod_throwException(kIllegalArgumentClass);
    return;
  }
  // The name is the manager's own copy, so the Java string is built from it directly.
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsNativeMethod_createStringUtf8(
      reinterpret_cast<const uint8_t*>(name), static_cast<int32_t>(std::strlen(name)))));
}
