// The texts of Vostel_AMS: loading a string of the resource table and
// filling a format with arguments.
//
// Strings come from the application object's resource handle: the
// language library when one is loaded, else the program's own resources.
// A string the table lacks is the empty text.
//
// A format is a device file's text (a language library may carry any
// bytes), so filling it never trusts it: only "%s" and "%d" are filled, in
// order, each with the next argument when that argument is of the kind the
// conversion names; "%%" gives "%"; every other '%' (another conversion, a
// lone '%' at the end, a conversion beyond the arguments or one whose
// argument is of the other kind) is copied as it stands. Filling reads
// nothing but the given arguments and takes time linear in the result.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "ce/res/resource.h"

// One argument of a format: a text for "%s" or a number for "%d".
struct AmsFormatArg {
  AmsFormatArg(std::u16string_view value) : isText(true), text(value) {}
  AmsFormatArg(const char16_t* value) : isText(true), text(value) {}
  AmsFormatArg(const std::u16string& value) : isText(true), text(value) {}
  AmsFormatArg(int32_t value) : isText(false), number(value) {}
  bool isText;
  std::u16string_view text;
  int32_t number = 0;
};

// The string `id`, whole however long it is; "" when there is none.
std::u16string AmsLoadString(UINT id);

// `format` filled with `args` (see above).
std::u16string AmsFormat(std::u16string_view format, std::initializer_list<AmsFormatArg> args);

// The string `id` filled with `args`.
std::u16string AmsFormatString(UINT id, std::initializer_list<AmsFormatArg> args);
