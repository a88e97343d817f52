// Natives of javax.microedition.lcdui.Font (see font_natives.h).
#include "natives/font_natives.h"

#include <cstdint>
#include <cstdio>

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "natives/lcdui_fields.h"
#include "port/kjava_gfx/jk_gfx_font.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/trace_log.h"

#define FONT_NATIVE(name) extern "C" void Java_javax_microedition_lcdui_Font_##name()

namespace {

constexpr char kFontClass[] = "javax/microedition/lcdui/Font";
// These are the size codes of the Java API: small 8, medium 0, large 16. nCreate treats any other
// code as medium.
constexpr int32_t kSizeSmall = 8;
constexpr int32_t kSizeLarge = 16;
constexpr int32_t kSizeMedium = 0;

// ready becomes 1 only after the class is found. sizes holds the port's small, medium and large
// sizes in that order, as JkFontGetSizes fills them.
struct FontNativesState {
  int32_t ready;
  uint32_t sizes[3];  // small, medium, large
  int32_t idField;
  int32_t isDefaultField;
};
VS_VMBSS(FontNativesState) gState{};

// Looks up the field ids and the sizes once per run; false (and an error
// line) when the class is missing.
bool lookedUp() {
  // While the class is missing, ready stays 0, so every later call retries the lookup and logs the
  // error again.
  if (gState.ready != 0) return true;
  if (vsNativeMethod_lookupClass(kFontClass) == 0) {
    vsTraceLog_error("Could not get class Font.\n");
    return false;
  }
  gState.idField = vsNativeMethod_getFieldIdByClassName("_nId", "I", kFontClass);
  gState.isDefaultField = vsNativeMethod_getFieldIdByClassName("isDefault", "Z", kFontClass);
  JkFontGetSizes(gState.sizes);
  gState.ready = 1;
  return true;
}

JkFont* fontOf(int32_t handle) {
  // Both 0 and -1 mean no font; any other int is turned back into the JkFont address it was made
  // from.
  return handle == 0 || handle == -1 ? nullptr : vsWord_toPointer<JkFont>(static_cast<VmWord>(handle));
}

// The port font in the Font object's _nId (null without the class). The
// instance natives look the ids up before they read their arguments: a
// lookup may allocate.
JkFont* fontOfObject(VmRef font) {
  // Without a completed lookup the field id is unknown, so no field is read and the answer is
  // null.
  return gState.ready != 0 ? fontOf(vsNativeMethod_getIntField(gState.idField, font)) : nullptr;
}

int32_t notNegative(int32_t value) { return value < 0 ? 0 : value; }

// Throws the exception with "what: value".
void throwWithValue(const char* className, const char* what, int32_t value) {
  // The message looks like "offset: -1"; snprintf truncates anything longer than the buffer rather
  // than writing past it.
  char message[40];
  std::snprintf(message, sizeof message, "%s: %ld", what, static_cast<long>(value));
  vsNativeMethod_throwExceptionWithMessage(className, message);
}

// The range checks shared by the array and the string: offset within
// 0..length, then length and offset + length within it (64 bits). False
// with the exception thrown when a check fails.
bool rangeFits(const char* className, int32_t offset, int32_t count, const char* countName, int64_t length) {
  // Offset may equal length, so offset 5 and count 0 over 5 elements passes. The end is summed in
  // 64 bits: offset 3 and count 4 over 6 elements throws "length: 4" (7 > 6), and INT32_MAX + 1
  // cannot wrap negative.
  if (offset < 0 || offset > length) {
    throwWithValue(className, "offset", offset);
    return false;
  }
  if (count < 0 || static_cast<int64_t>(offset) + count > length) {
    throwWithValue(className, countName, count);
    return false;
  }
  return true;
}

}  // namespace

FONT_NATIVE(nInitClass) { lookedUp(); }

FONT_NATIVE(nCreate) {
  // The size code is the second argument, so it pops first.
  const int32_t sizeCode = vsNativeMethod_popInt();
  const int32_t faceStyle = vsNativeMethod_popInt();
  lookedUp();
  // Codes other than 8 and 16 fall to the medium size. When the class lookup failed the sizes are
  // still 0, so the check below throws.
  const uint32_t size = sizeCode == kSizeSmall   ? gState.sizes[0]
                        : sizeCode == kSizeLarge ? gState.sizes[2]
                                                 : gState.sizes[1];
  // Read as signed, a size of 0 or one with the top bit set is refused.
  if (static_cast<int32_t>(size) <= 0) {
    vsNativeMethod_throwException("java/lang/IllegalArgumentException");
    return;
  }
  JkFont* font = JkFontCreate(static_cast<int32_t>(size), faceStyle);
  // A null port font is returned as 0 without an exception; only the handle -1 throws
  // OutOfMemoryError.
  const int32_t handle = font == nullptr ? 0 : static_cast<int32_t>(vsWord_fromPointer(font));
  if (handle == -1) {
    vsNativeMethod_throwException("java/lang/OutOfMemoryError");
    return;
  }
  vsNativeMethod_setReturnInt(handle);
}

FONT_NATIVE(nGetDefault) {
  // The int argument is discarded, and the default font is always requested with 0.
  vsNativeMethod_popInt();
  JkFont* font = JkFontGetDefault(0);
  vsNativeMethod_setReturnInt(font == nullptr ? 0 : static_cast<int32_t>(vsWord_fromPointer(font)));
}

FONT_NATIVE(nGetHeight) {
  const JkFont* font = fontOf(vsNativeMethod_popInt());
  const int32_t ascent = JkFontGetAscent(font);
  const int32_t descent = JkFontGetDescent(font);
  const int32_t leading = JkFontGetLeading(font);
  // Any negative metric makes the height 0. For example, ascent 10, descent 3 and leading 1 give
  // 14.
  const bool known = ascent >= 0 && descent >= 0 && leading >= 0;
  // Each is a font's metric: the sum cannot leave int, but it saturates.
  const int64_t height = known ? static_cast<int64_t>(ascent) + descent + leading : 0;
  vsNativeMethod_setReturnInt(height > INT32_MAX ? INT32_MAX : static_cast<int32_t>(height));
}

FONT_NATIVE(nGetBaseline) {
  vsNativeMethod_setReturnInt(notNegative(JkFontGetAscent(fontOf(vsNativeMethod_popInt()))));
}

FONT_NATIVE(nGetFaceStyle) {
  const uint32_t value = JkFontGetFaceStyle(fontOf(vsNativeMethod_popInt()));
  // The bits are read as a signed int, so a value with the top bit set answers 0.
  vsNativeMethod_setReturnInt(notNegative(static_cast<int32_t>(value)));
}

FONT_NATIVE(nGetSizeCode) {
  // The height is read before the lookup. The comparison widens both sides to 64 bits, so a
  // negative height never matches an unsigned size.
  const int32_t height = JkFontGetHeight(fontOf(vsNativeMethod_popInt()));
  lookedUp();
  const auto is = [height](uint32_t size) { return static_cast<int64_t>(height) == size; };
  // Sizes are tried small, medium, large, and no match answers medium. For example, with sizes 12,
  // 16, 20, height 20 gives 16 and height 13 gives 0. When two sizes are equal, the one tried
  // first wins.
  vsNativeMethod_setReturnInt(is(gState.sizes[0])   ? kSizeSmall
                              : is(gState.sizes[1]) ? kSizeMedium
                              : is(gState.sizes[2]) ? kSizeLarge
                                                    : kSizeMedium);
}

FONT_NATIVE(nInvalid) { vsNativeMethod_setReturnInt(-1); }

FONT_NATIVE(charWidth) {
  // The lookup comes before the pops, as noted at fontOfObject, and the char is cut to its low 16
  // bits.
  lookedUp();
  const auto ch = static_cast<uint16_t>(vsNativeMethod_popInt());
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  vsNativeMethod_setReturnInt(notNegative(JkFontGetCharWidth(fontOfObject(self), ch)));
}

FONT_NATIVE(charsWidth) {
  lookedUp();
  const int32_t length = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  const VmRef chars = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  // A null array throws with "ch: null" before any range check.
  if (chars == 0) {
    vsNativeMethod_throwExceptionWithMessage("java/lang/NullPointerException", "ch: null");
    return;
  }
  const CharArray* array = vsRef_as<CharArray>(chars);
  if (!rangeFits("java/lang/ArrayIndexOutOfBoundsException", offset, length, "length", array->length)) return;
  // After the check, offset + length lies within the array. For example, an offset equal to the
  // array length with length 0 measures nothing.
  const int32_t width = JkFontGetCharsWidth(fontOfObject(self), array->elements + offset, length);
  vsNativeMethod_setReturnInt(notNegative(width));
}

FONT_NATIVE(substringWidth) {
  lookedUp();
  const int32_t len = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  const VmRef str = static_cast<VmRef>(vsNativeMethod_popInt());
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  if (str == 0) {
    vsNativeMethod_throwExceptionWithMessage("java/lang/NullPointerException", "str: null");
    return;
  }
  const LcduiText text = lcdui_textOf(str);
  // The range is checked first against text.total, and then its end must also lie within
  // text.stored. For example, total 10, stored 6, offset 2 and len 5 pass the first check (7 <=
  // 10) and throw "len: 5" at the second (7 > 6).
  if (!rangeFits("java/lang/StringIndexOutOfBoundsException", offset, len, "len", text.total)) return;
  if (static_cast<int64_t>(offset) + len > text.stored) {
    throwWithValue("java/lang/StringIndexOutOfBoundsException", "len", len);
    return;
  }
  // A zero length hands the port a null pointer rather than an address inside or past the units.
  const uint16_t* units = len == 0 ? nullptr : text.units + offset;
  vsNativeMethod_setReturnInt(notNegative(JkFontGetCharsWidth(fontOfObject(self), units, len)));
}

FONT_NATIVE(finalize) {
  const bool ready = lookedUp();
  const VmRef self = static_cast<VmRef>(vsNativeMethod_popInt());
  // Nothing is freed for a null self, a failed lookup or a default font.
  if (self == 0 || !ready || vsNativeMethod_getBooleanField(gState.isDefaultField, self) != 0) return;
  JkFont* font = fontOfObject(self);
  if (font == nullptr) return;
  JkFontDestroy(font);
  // After destroy, the field is set to -1, so a later finalize finds no font through fontOf and
  // destroys nothing a second time.
  vsNativeMethod_setIntField(gState.idField, self, -1);
}
