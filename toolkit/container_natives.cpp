// The natives of JoeContainer (see container_natives.h).
#include "toolkit/container_natives.h"

#include "ce/substrate/vm_sections.h"
#include "toolkit/component_natives.h"
#include "toolkit/container.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/native_roots.h"

namespace {

// The local frame and its two reference slots for nInsert: the container and the child popped from
// the stack are held in slots 0 and 1 while the insert runs. The frame is popped before the result
// is returned.
VS_VMBSS(NativeFrame) gInsertFrame;
VS_VMBSS(VmRef[2]) gInsertSlots;

}  // namespace

extern "C" void Java_com_vostel_joe_JoeContainer_create() { joeNative_create(&joeContainer_create); }
extern "C" void Java_com_vostel_joe_JoeContainer_destroy() { joeNative_destroy(&joeContainer_destroy); }
extern "C" void Java_com_vostel_joe_JoeContainer_finalize() { joeNative_finalize(&joeContainer_destroy); }

// The arguments pop in reverse order: the child first, then the index, then the receiver, which is
// the container itself.
extern "C" void Java_com_vostel_joe_JoeContainer_nInsert() {
  vsNativeMethod_pushLocalFrame(2, &gInsertFrame, gInsertSlots);
  gInsertSlots[1] = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t index = vsNativeMethod_popInt();
  gInsertSlots[0] = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t result =
      joeContainer_insert(joeNative_getHandle(gInsertSlots[0]), index, joeNative_getHandle(gInsertSlots[1]));
  vsNativeMethod_popLocalFrame(&gInsertFrame);
  vsNativeMethod_setReturnInt(result);
}

// Remove and setFocus take the container's handle and an int index and return nothing. Count and
// getFocus take the handle and return an int.
extern "C" void Java_com_vostel_joe_JoeContainer_nRemove() { joeNative_callVoidInt(&joeContainer_remove); }
extern "C" void Java_com_vostel_joe_JoeContainer_nCount() { joeNative_callInt(&joeContainer_count); }
extern "C" void Java_com_vostel_joe_JoeContainer_nGetFocus() { joeNative_callInt(&joeContainer_getFocus); }
extern "C" void Java_com_vostel_joe_JoeContainer_nSetFocus() {
  joeNative_callVoidInt(&joeContainer_setFocus);
}
