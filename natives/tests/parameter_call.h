// Calls of natives that read their parameters by index, as the call stub
// makes them: parameter i lies at the parameter pointer - 4i (the receiver,
// or an unused word for a static native, is parameter 0), and the pop
// pointer starts at the last parameter.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "natives/tests/rms_natives_fixture.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"

class ParameterCallTest : public RmsNativesTest {
 protected:
  void TearDown() override {
    vsVmGlobals.nativeParameterPointer = 0;
    RmsNativesTest::TearDown();
  }

  // Calls the native with parameter words 0, 1, ... and returns result word
  // 19 (0xDEAD when the native set none).
  static int32_t invoke(void (*native)(), const std::vector<VmWord>& parameters) {
    const auto n = static_cast<uint32_t>(parameters.size());
    for (uint32_t i = 0; i < n; ++i) rms_test::gStack[n - 1 - i] = parameters[i];
    vsVmGlobals.nativeParameterPointer = vsWord_fromPointer(&rms_test::gStack[n - 1]);
    vsNative_popPointer = vsWord_fromPointer(&rms_test::gStack[0]);
    vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow = 0xDEAD;
    native();
    return static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow);
  }
  static VmWord word(int32_t value) { return static_cast<VmWord>(value); }

  // A new instance of the class (no constructor runs) kept in slot i.
  static VmRef instance(uint32_t i, const char* className) {
    rms_test::gSlots[i] = 0;
    EXPECT_EQ(vsNativeMethod_newObjectByName(className, &rms_test::gSlots[i]), 0) << className;
    return rms_test::gSlots[i];
  }
  // A String of UTF-16 units kept in slot i.
  static VmRef units(uint32_t i, const std::u16string& text) {
    rms_test::gSlots[i] = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(text.data()),
                                                      static_cast<int32_t>(text.size()));
    return rms_test::gSlots[i];
  }
  static std::u16string wide(VmRef string) {
    if (string == 0) return u"(null)";
    return std::u16string(reinterpret_cast<const char16_t*>(vsNativeMethod_getStringChars(string)),
                          static_cast<size_t>(vsNativeMethod_getStringCount(string)));
  }
  static VmRef slot(uint32_t i) { return rms_test::gSlots[i]; }
  static void keep(uint32_t i, VmRef object) { rms_test::gSlots[i] = object; }
};
