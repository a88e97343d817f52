// The lcdui text natives (see lcdui_text_natives.h).
#include "toolkit/lcdui_text_natives.h"

#include "ce/substrate/vm_sections.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "toolkit/component_natives.h"
#include "toolkit/object.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"

namespace {

// TextField and TextBox look up the same field name and type, so one helper serves both of their
// lookup natives.
constexpr const char* kComponentField = "textComponent";
constexpr const char* kComponentSignature = "Ljavax/microedition/lcdui/TextComponent;";

// Field ids kept by the lookup natives and used by the readers below; a reader gives a meaningful
// answer only after its class's lookup native has run in this VM.
struct FieldIds {
  int32_t textField;
  int32_t textBox;
  int32_t extraCheck;
  int32_t peer;
};
VS_VMBSS(FieldIds) gIds;

// 1 when the class was found, its field id kept; else 0.
int32_t findComponentField(const char* className, int32_t* id) {
  // A class that cannot be found leaves *id untouched and answers 0, which the lookup native
  // returns to Java as false.
  const VmRef cls = vsNativeMethod_lookupClass(className);
  if (cls == 0) return 0;
  *id = vsNativeMethod_getFieldId(kComponentField, kComponentSignature, cls);
  return 1;
}

}  // namespace

VmWord lcduiText_textFieldComponent(VmWord textField) {
  return vsNativeMethod_getObjectField(gIds.textField, textField);
}
VmWord lcduiText_textBoxComponent(VmWord textBox) {
  return vsNativeMethod_getObjectField(gIds.textBox, textBox);
}

void lcduiText_setExtraCheck(VmWord component, LcduiTextCheck check) {
  // The function's address is kept as an int word; checkExtra turns the word back into a function
  // and treats a null one as no check.
  vsNativeMethod_setIntField(gIds.extraCheck, component, static_cast<int32_t>(joeWord_fromFunction(check)));
}

// A null peer answers kJoeNoHandle without calling the handle glue.
int32_t lcduiText_textBoxHandle(VmWord component) {
  const VmRef peer = vsNativeMethod_getObjectField(gIds.peer, component);
  return peer == 0 ? kJoeNoHandle : joeNative_getHandle(peer);
}

extern "C" void Java_javax_microedition_lcdui_TextField_initIDs() {
  vsNativeMethod_setReturnInt(findComponentField("javax/microedition/lcdui/TextField", &gIds.textField));
}
extern "C" void Java_javax_microedition_lcdui_TextBox_initIDs() {
  vsNativeMethod_setReturnInt(findComponentField("javax/microedition/lcdui/TextBox", &gIds.textBox));
}

extern "C" void Java_javax_microedition_lcdui_TextComponent_initIDs() {
  const VmRef cls = vsNativeMethod_lookupClass("javax/microedition/lcdui/TextComponent");
  if (cls == 0) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  gIds.extraCheck = vsNativeMethod_getFieldId("extraChkFunc", "I", cls);
  gIds.peer = vsNativeMethod_getFieldId("joeTextBox", "Lcom/vostel/joe/JoeTextBox;", cls);
  vsNativeMethod_setReturnInt(1);
}

extern "C" void Java_javax_microedition_lcdui_TextComponent_checkExtra() {
  // Arguments come off the stack last first: the text, then the constraints, then the receiver.
  const auto text = static_cast<VmWord>(vsNativeMethod_popInt());
  const int32_t constraints = vsNativeMethod_popInt();
  const auto self = static_cast<VmRef>(vsNativeMethod_popInt());
  const auto check = joeWord_toFunction<LcduiTextCheck>(
      static_cast<uint32_t>(vsNativeMethod_getIntField(gIds.extraCheck, self)));
  // Without a stored check every text passes; with one, any nonzero answer counts as accepted, so
  // a check answering 2 gives 1.
  vsNativeMethod_setReturnInt(check == nullptr || check(constraints, text) != 0 ? 1 : 0);
}

extern "C" void Java_javax_microedition_lcdui_StringItem_charsFitting() {
  // Popped in reverse of charsFitting(font, text, start, width): width first, font last.
  const int32_t width = vsNativeMethod_popInt();
  const int32_t start = vsNativeMethod_popInt();
  const auto text = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t fontId = vsNativeMethod_popInt();
  // A Font bound to no port font (-1) measures as the default font does.
  const auto* font = fontId == -1 ? nullptr : vsWord_toPointer<JkFont>(static_cast<VmWord>(fontId));
  if (text == 0) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  const int32_t count = vsNativeMethod_getStringCount(text);
  // Start must index a character: for a 5-character string start 5 gives 0, while start 2 measures
  // the last 3 characters against the width.
  if (start < 0 || start >= count) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  // No allocation happens while the characters are measured.
  vsNativeMethod_setReturnInt(
      JkFontGetCharsFitting(font, vsNativeMethod_getStringChars(text) + start, count - start, width));
}
