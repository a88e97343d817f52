// The natives of JoeList (see item_list_natives.h).
#include "toolkit/item_list_natives.h"

#include "ce/substrate/vm_sections.h"
#include "toolkit/item_list.h"
#include "toolkit/joe_defs.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/native_roots.h"

namespace {

// The receiver and a String argument, rooted while the toolkit copies the
// String's characters (it never calls Java, so one frame serves).
VS_VMBSS(NativeFrame) gListTextFrame;
// Slot 0 holds the receiver and slot 1 the String; setFromString fills both from the operand pops,
// and the frame's roots are these two slots.
VS_VMBSS(VmRef[2]) gListTextSlots;

// Pops (receiver, [int,] String), sets the text through set and pops the
// frame: OutOfMemoryError pending when set answers -1. A null String hands
// set no characters.
template <class Set>
void setFromString(bool withIndex, Set set) {
  // The frame is pushed before anything is popped, so the receiver and the String are rooted from
  // the moment they leave the operand stack.
  vsNativeMethod_pushLocalFrame(2, &gListTextFrame, gListTextSlots);
  // Arguments come off last-first: the String, then the index when withIndex is true, then the
  // receiver.
  gListTextSlots[1] = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t index = withIndex ? vsNativeMethod_popInt() : 0;
  gListTextSlots[0] = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef text = gListTextSlots[1];
  const uint16_t* chars = text != 0 ? vsNativeMethod_getStringChars(text) : nullptr;
  const int32_t length = text != 0 ? vsNativeMethod_getStringCount(text) : 0;
  // Without an index, set gets 0 in its place; nSetText's lambda ignores it.
  const int32_t result = set(joeNative_getHandle(gListTextSlots[0]), index, chars, length);
  // The frame is popped before any exception is raised, so both the success and the failure paths
  // leave the native frames balanced.
  vsNativeMethod_popLocalFrame(&gListTextFrame);
  // Any nonzero answer from set raises here, not only -1.
  if (result != 0) vsNativeMethod_throwException("java/lang/OutOfMemoryError");
}

// setImage and setOffScreen fit the three-int form joeNative_callVoidIntInt expects by fixing the
// kind argument: 0 for an image, 1 for an off-screen surface.
void setImage(int32_t h, int32_t index, int32_t image) { joeItemList_setItemImage(h, index, 0, image); }
void setOffScreen(int32_t h, int32_t index, int32_t surface) {
  joeItemList_setItemImage(h, index, 1, surface);
}
// The trailing 1 picks the notifying form the header names, in both setChecked and setFitPolicy.
void setChecked(int32_t h, int32_t index, int32_t state) { joeItemList_setChecked(h, index, state, 1); }
int32_t setFitPolicy(int32_t h, int32_t policy) { return joeItemList_setFitPolicy(h, policy, 1); }

}  // namespace

extern "C" void Java_com_vostel_joe_JoeList_nInsert() {
  // A negative answer from the insert means the row could not be made, and only that case leaves
  // OutOfMemoryError pending.
  if (joeNative_callIntInt(&joeItemList_insert) < 0)
    vsNativeMethod_throwException("java/lang/OutOfMemoryError");
}
extern "C" void Java_com_vostel_joe_JoeList_nDelete() { joeNative_callVoidInt(&joeItemList_delete); }
extern "C" void Java_com_vostel_joe_JoeList_nSize() { joeNative_callInt(&joeItemList_size); }
// The indexed form: setFromString pops (receiver, index, String) and hands all three to
// joeItemList_setItemText.
extern "C" void Java_com_vostel_joe_JoeList_nSetItemText() { setFromString(true, &joeItemList_setItemText); }
extern "C" void Java_com_vostel_joe_JoeList_nSetItemFont() {
  joeNative_callVoidIntInt(&joeItemList_setItemFont);
}
extern "C" void Java_com_vostel_joe_JoeList_nSetItemImage() { joeNative_callVoidIntInt(&setImage); }
extern "C" void Java_com_vostel_joe_JoeList_nSetItemOffScreen() { joeNative_callVoidIntInt(&setOffScreen); }
// An Image keeps its native id in the field a Font keeps its own in.
extern "C" void Java_com_vostel_joe_JoeList_nImageId() { Java_com_vostel_joe_JoeComponent_nFontId(); }
extern "C" void Java_com_vostel_joe_JoeList_nSetChecked() { joeNative_callVoidIntInt(&setChecked); }
extern "C" void Java_com_vostel_joe_JoeList_nIsChecked() { joeNative_callIntInt(&joeItemList_isChecked); }
extern "C" void Java_com_vostel_joe_JoeList_nFirstChecked() { joeNative_callInt(&joeItemList_firstChecked); }
extern "C" void Java_com_vostel_joe_JoeList_nSetFitPolicy() { joeNative_callIntInt(&setFitPolicy); }
extern "C" void Java_com_vostel_joe_JoeList_nGetFitPolicy() { joeNative_callInt(&joeItemList_getFitPolicy); }
extern "C" void Java_com_vostel_joe_JoeList_nSetText() {
  // withIndex is false, so no index is popped, and the lambda drops the unused index to fit
  // joeItemList_setText's three-argument form.
  setFromString(false, [](int32_t h, int32_t, const uint16_t* chars, int32_t length) {
    return joeItemList_setText(h, chars, length);
  });
}
extern "C" void Java_com_vostel_joe_JoeList_nFirstNumber() {
  // These natives are static, so nothing is popped; the toolkit's number goes straight to the
  // return value.
  vsNativeMethod_setReturnInt(joeItemList_firstNumber());
}
extern "C" void Java_com_vostel_joe_JoeList_nSecondNumber() {
  vsNativeMethod_setReturnInt(joeItemList_secondNumber());
}

// Defines one native per row of JOE_LIST_CONSTANT_NATIVES, each answering its kJoe constant.
JOE_LIST_CONSTANT_NATIVES(JOE_DEFINE_CONSTANT_NATIVE)
