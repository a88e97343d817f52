// Class names and method signatures as text (see type_text.h).
#include "vm/core/startup/type_text.h"

#include "vm/core/model/basic_types.h"
#include "vm/core/model/class_access.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/method_access.h"
#include "vm/core/model/object_helpers.h"

namespace {

// The letter of a basic type code, '?' for codes without one.
char letterOf(uint32_t type) {
  // A letter of 0 means the code has none.
  const char letter = vsBasicType_letter(static_cast<int32_t>(type));
  return letter != 0 ? letter : '?';
}

void printSymbolText(const VsOutputStream* out, const VmSymbol* s) {
  // At most length bytes are printed, through %.*s; a null symbol prints nothing.
  if (s != nullptr) vsOutputStream_print(out, "%.*s", s->length, reinterpret_cast<const char*>(s->bytes));
}

}  // namespace

void vsTypeText_printDescriptor(const VsOutputStream* out, const ClassRecord* cls) {
  if (cls == nullptr) {
    vsOutputStream_print(out, "?");
    return;
  }
  // An object array prints "[" and then its element class, recursing once for each dimension. A
  // type array prints "[" and its element letter. Any other class prints "L", its name and ";".
  switch (vsObject_kind(vsRef_of(cls))) {
    case kKindObjectArrayClass:
      vsOutputStream_print(out, "[");
      vsTypeText_printDescriptor(out, vsRef_as<ClassRecord>(cls->elementOrLink));
      return;
    case kKindTypeArrayClass:
      vsOutputStream_print(out, "[%c", letterOf(cls->classInfo->methods));
      return;
    default:
      vsOutputStream_print(out, "L");
      printSymbolText(out, vsClass_name(cls));
      vsOutputStream_print(out, ";");
  }
}

uint32_t vsTypeText_printEncodedType(const VsOutputStream* out, const uint8_t* p) {
  // A byte with the high bit clear is a primitive letter, printed as is. A set high bit starts a
  // two-byte class id, which is printed as that class's descriptor.
  if ((p[0] & 0x80) == 0) {
    vsOutputStream_print(out, "%c", p[0]);
    return 1;
  }
  vsTypeText_printDescriptor(out, vsSignature_classAt(p));
  return 2;
}

void vsTypeText_printClassName(const VsOutputStream* out, const ClassRecord* cls) {
  if (cls != nullptr && vsObject_kind(vsRef_of(cls)) == kKindInstanceClass)
    printSymbolText(out, vsClass_name(cls));
  else
    vsTypeText_printDescriptor(out, cls);
}

void vsTypeText_printSignature(const VsOutputStream* out, VmRef signature) {
  const VmSymbol* s = vsRef_as<VmSymbol>(signature);
  if (s == nullptr || s->length < 3) {
    vsOutputStream_print(out, "?");
    return;
  }
  // The first two bytes carry the parameter count in 7 bits each: bytes 0x01 and 0x03 give 1 * 128
  // + 3 = 131. Byte 2 starts the result type, and the parameters follow it.
  const uint32_t count = (s->bytes[0] & 127) * 128u + (s->bytes[1] & 127);
  const uint32_t resultLength = (s->bytes[2] & 0x80) != 0 ? 2 : 1;
  vsOutputStream_print(out, "(");
  uint32_t at = 2 + resultLength;
  // The loop also stops at the symbol's length, so a short symbol is never read past its end.
  for (uint32_t i = 0; i < count && at < s->length; ++i)
    at += vsTypeText_printEncodedType(out, s->bytes + at);
  vsOutputStream_print(out, ")");
  // The result type is printed after the ")", though it is stored before the parameters.
  vsTypeText_printEncodedType(out, s->bytes + 2);
}

void vsTypeText_printMethod(const VsOutputStream* out, const MethodRecord* method) {
  const ConstantPool* pool = vsMethod_constantPool(method);
  vsTypeText_printClassName(out, vsMethod_holderClass(method));
  vsOutputStream_print(out, ".");
  // The name and signature are the constant-pool entries at the method's indices.
  printSymbolText(out, vsRef_as<VmSymbol>(pool->entries[method->nameIndex]));
  vsTypeText_printSignature(out, pool->entries[method->signatureIndex]);
}
