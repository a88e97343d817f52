// The natives of JoeTextBox and JoeTextInput (see text_box_natives.h).
#include "toolkit/text_box_natives.h"

#include "ce/substrate/vm_sections.h"
#include "toolkit/component_natives.h"
#include "toolkit/string.h"
#include "toolkit/text_box.h"
#include "toolkit/text_component.h"
#include "toolkit/text_editor.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/core/natives/native_roots.h"

namespace {

// The String getText makes, rooted while it is made.
VS_VMBSS(NativeFrame) gMadeFrame;
// The one slot of gMadeFrame: vsNativeMethod_newStringInHandle writes the new String here, so it
// stays rooted while it is allocated.
VS_VMBSS(VmRef[1]) gMadeSlots;

// Thrown only when a toolkit call reports it could not make a buffer; argument and state errors
// are raised by the toolkit itself.
constexpr const char* kOutOfMemory = "java/lang/OutOfMemoryError";

// A String argument in place: its characters and count, none for null.
struct Chars {
  const uint16_t* units;
  int32_t count;
};
// A null String gives a null pointer and count 0. requireChars accepts exactly that pair, so null
// reaches the toolkit as empty. The pointer points into the String's own characters, with no copy
// made.
Chars charsOf(VmRef string) {
  if (string == 0) return {nullptr, 0};
  return {vsNativeMethod_getStringChars(string), vsNativeMethod_getStringCount(string)};
}

// The receiver is popped as an int and mapped to its toolkit handle through joeNative_getHandle.
int32_t popHandle() { return joeNative_getHandle(static_cast<VmRef>(vsNativeMethod_popInt())); }

// (String) -> void natives whose toolkit call answers a negative value
// without memory.
void setChars(int32_t (*function)(int32_t h, const uint16_t* chars, int32_t length)) {
  // Arguments come off in reverse order, so the String, pushed last, is popped before the
  // receiver.
  const auto string = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t h = popHandle();
  const Chars c = charsOf(string);
  if (function(h, c.units, c.count) < 0) vsNativeMethod_throwException(kOutOfMemory);
}

}  // namespace

// The box natives only pass the text box's create or destroy function to the shared component
// natives.
extern "C" void Java_com_vostel_joe_JoeTextBox_create() { joeNative_create(&joeTextBox_create); }

extern "C" void Java_com_vostel_joe_JoeTextBox_destroy() { joeNative_destroy(&joeTextBox_destroy); }

extern "C" void Java_com_vostel_joe_JoeTextBox_finalize() { joeNative_finalize(&joeTextBox_destroy); }

extern "C" void Java_com_vostel_joe_JoeTextBox_kind() { vsNativeMethod_setReturnInt(kJoeKindTextBox); }

extern "C" void Java_com_vostel_joe_JoeTextInput_setText() { setChars(&joeText_setContent); }

extern "C" void Java_com_vostel_joe_JoeTextInput_insertText() {
  // For insertText(String, int) the position is popped first, then the String, then the receiver.
  const int32_t position = vsNativeMethod_popInt();
  const auto string = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t h = popHandle();
  const Chars c = charsOf(string);
  if (joeText_insert(h, c.units, c.count, position) < 0) vsNativeMethod_throwException(kOutOfMemory);
}

extern "C" void Java_com_vostel_joe_JoeTextInput_deleteText() {
  // The length is popped before the offset, the reverse of the Java order (offset, length).
  const int32_t length = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  // Nothing is returned or thrown here. A count of 0 is accepted even when the component has no
  // content.
  joeText_delete(popHandle(), offset, length);
}

extern "C" void Java_com_vostel_joe_JoeTextInput_getText() {
  const int32_t content = joeText_getContent(popHandle());
  // A component that never stored content returns null, not an empty String.
  if (content == kJoeNoHandle) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  // The content stays locked while the new String is allocated.
  vsNativeMethod_pushLocalFrame(1, &gMadeFrame, gMadeSlots);
  // The locked characters stay valid until unlock, so the String is built before
  // joeString_unlockChars.
  vsNativeMethod_newStringInHandle(joeString_lockChars(content), joeString_length(content), &gMadeSlots[0]);
  joeString_unlockChars(content);
  // The slot is read while the frame is still pushed; once the frame is popped the slot no longer
  // roots the String.
  const VmRef made = gMadeSlots[0];
  vsNativeMethod_popLocalFrame(&gMadeFrame);
  if (made == 0) {
    vsNativeMethod_throwException(kOutOfMemory);
    return;
  }
  vsNativeMethod_setReturnInt(static_cast<int32_t>(made));
}

extern "C" void Java_com_vostel_joe_JoeTextInput_getTextLength() {
  const int32_t content = joeText_getContent(popHandle());
  // No content counts as length 0.
  vsNativeMethod_setReturnInt(content == kJoeNoHandle ? 0 : joeString_length(content));
}

extern "C" void Java_com_vostel_joe_JoeTextInput_setMaxSize() {
  const int32_t size = vsNativeMethod_popInt();
  const int32_t result = joeText_setMaxSize(popHandle(), size);
  // joeText_setMaxSize answers -1 without memory, and that is also the answer for a request of no
  // maximum. So it counts as a failure only when a real size was asked for. Other answers may be
  // smaller than asked, clamped to the editor's limit.
  if (result == kJoeTextNoMaximum && size != kJoeTextNoMaximum) {
    vsNativeMethod_throwException(kOutOfMemory);
    return;
  }
  vsNativeMethod_setReturnInt(result);
}

// Each setting native hands the matching joeText getter or setter to the shared int natives. The
// setters raise error 3 for values out of range.
extern "C" void Java_com_vostel_joe_JoeTextInput_getMaxSize() { joeNative_callInt(&joeText_getMaxSize); }
extern "C" void Java_com_vostel_joe_JoeTextInput_getCaretPosition() { joeNative_callInt(&joeText_getCaret); }
extern "C" void Java_com_vostel_joe_JoeTextInput_setConstraints() {
  joeNative_callVoidInt(&joeText_setConstraint);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_getConstraints() {
  joeNative_callInt(&joeText_getConstraint);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_setPassword() {
  joeNative_callVoidInt(&joeText_setPassword);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_isPassword() { joeNative_callInt(&joeText_getPassword); }
extern "C" void Java_com_vostel_joe_JoeTextInput_setPredictive() {
  joeNative_callVoidInt(&joeText_setPredictive);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_isPredictive() { joeNative_callInt(&joeText_getPredictive); }
extern "C" void Java_com_vostel_joe_JoeTextInput_setSensitive() {
  joeNative_callVoidInt(&joeText_setSensitive);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_isSensitive() { joeNative_callInt(&joeText_getSensitive); }
extern "C" void Java_com_vostel_joe_JoeTextInput_setEditable() {
  joeNative_callVoidInt(&joeText_setEditable);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_isEditable() { joeNative_callInt(&joeText_getEditable); }
extern "C" void Java_com_vostel_joe_JoeTextInput_setAllowedLineBreak() {
  joeNative_callVoidInt(&joeText_setLineBreak);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_isAllowedLineBreak() {
  joeNative_callInt(&joeText_getLineBreak);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_setCapitalMode() {
  joeNative_callVoidInt(&joeText_setCapitalMode);
}
extern "C" void Java_com_vostel_joe_JoeTextInput_getCapitalMode() {
  joeNative_callInt(&joeText_getCapitalMode);
}

// Both go through replaceFixed, which answers -1 without memory and keeps the old string.
extern "C" void Java_com_vostel_joe_JoeTextInput_setInputModeText() { setChars(&joeText_setInputModeText); }
extern "C" void Java_com_vostel_joe_JoeTextInput_setTitle() { setChars(&joeText_setTitle); }

extern "C" void Java_com_vostel_joe_JoeTextInput_verifyString() {
  // The constraints argument is popped and discarded; the verdict comes from the editor alone.
  vsNativeMethod_popInt();  // the constraints: the editor's verdict is per character
  const auto string = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t h = popHandle();
  const Chars c = charsOf(string);
  // Starting at 1 makes a null or empty String accepted. The loop stops at the first refused
  // character, e.g. "ab!" stops at index 2 if '!' is refused.
  int32_t accepted = 1;
  for (int32_t i = 0; i < c.count && accepted != 0; ++i)
    accepted = JoeTextEditor_acceptChar(h, i, c.units[i]);
  // Any nonzero answer of the editor becomes 1 for the Java boolean.
  vsNativeMethod_setReturnInt(accepted != 0 ? 1 : 0);
}

// Defines one native per entry of JOE_TEXT_CONSTANT_NATIVES; each just returns its constant.
#define JOE_DEFINE_TEXT_CONSTANT_NATIVE(method, value) \
  extern "C" void Java_com_vostel_joe_JoeTextInput_##method() { vsNativeMethod_setReturnInt(value); }
JOE_TEXT_CONSTANT_NATIVES(JOE_DEFINE_TEXT_CONSTANT_NATIVE)
#undef JOE_DEFINE_TEXT_CONSTANT_NATIVE
