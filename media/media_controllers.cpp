// The controllers whose operations all answer 0 (see media_controllers.h).
#include "media/media_controllers.h"

namespace {

// Each stub ignores every argument and answers 0; the text stubs write nothing into the buffer, so
// callers get 0 with the buffer untouched.
int32_t lText(int32_t, int32_t, char16_t*, int32_t) { return 0; }
int32_t lValue(int32_t, int32_t) { return 0; }
int32_t lCount() { return 0; }
int32_t lName(int32_t, int32_t*, char16_t*, int32_t) { return 0; }
int32_t lSetInts(int32_t, int32_t, int32_t, const int32_t*, int32_t) { return 0; }
int32_t lGetInts(int32_t, int32_t, int32_t, int32_t*, int32_t) { return 0; }
int32_t lChars(int32_t, int32_t, int32_t, const char16_t*, int32_t) { return 0; }
int32_t lUserText(int32_t, int32_t, int32_t, char16_t*, int32_t) { return 0; }

}  // namespace

// The stubs go in slot order: text0, text1 and text4 share lText, and value2 and value3 share
// lValue.
const MediaEventController kMediaNullEventController = {lText, lText, lValue, lValue, lText};
const MediaUserController kMediaNullUserController = {lCount, lName, lSetInts, lGetInts, lChars, lUserText};
