// Calls of the record-file natives as the call stub makes them: the
// arguments on a Java stack (the last on top, where the pop pointer
// starts), the result in the current thread record, strings and arrays in
// slots of a local frame.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/core/core_fixture.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/string_factory.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_roots.h"
#include "vm/core/threads/thread_record.h"

namespace rms_test {

constexpr uint32_t kSlots = 8;
constexpr uint32_t kStackWords = 16;
inline VS_VMBSS(VmWord[kStackWords]) gStack;
inline VS_VMBSS(NativeFrame) gFrame;
inline VS_VMBSS(VmRef[kSlots]) gSlots;

}  // namespace rms_test

class RmsNativesTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    vsVmGlobals.currentThread = vsJavaHeap_newThreadRecord();
    ASSERT_NE(vsVmGlobals.currentThread, 0u);
    vsNativeMethod_pushLocalFrame(rms_test::kSlots, &rms_test::gFrame, rms_test::gSlots);
  }
  void TearDown() override {
    vsNativeMethod_popLocalFrame(&rms_test::gFrame);
    vsVmGlobals.currentThread = 0;
    vsNative_popPointer = 0;
  }

  // A String of the text kept in slot i.
  static VmWord string(uint32_t i, const std::string& text) {
    rms_test::gSlots[i] = vsJavaHeap_newStringFromUtf8(reinterpret_cast<const uint8_t*>(text.data()),
                                                       static_cast<int32_t>(text.size()));
    EXPECT_NE(rms_test::gSlots[i], 0u) << text;
    return rms_test::gSlots[i];
  }
  // A byte array of the bytes kept in slot i.
  static VmWord bytes(uint32_t i, const std::string& data) {
    rms_test::gSlots[i] = vsNativeMethod_newByteArray(data.data(), static_cast<int32_t>(data.size()));
    EXPECT_NE(rms_test::gSlots[i], 0u);
    return rms_test::gSlots[i];
  }
  static std::string arrayText(VmRef array) {
    const int8_t* data = vsNativeMethod_getByteArrayData(array);
    return std::string(reinterpret_cast<const char*>(data),
                       static_cast<size_t>(vsNativeMethod_getByteArrayLength(array)));
  }
  static std::string text(VmRef string) {
    if (string == 0) return "(null)";
    const StringObject* s = vsRef_as<StringObject>(string);
    const uint16_t* units = vsRef_as<CharArray>(s->value)->elements + s->offset;
    return std::string(units, units + s->count);
  }

  // Calls a static native with the arguments in Java order and returns
  // result word 19 (0xDEAD when the native set none).
  static int32_t call(void (*native)(), const std::vector<VmWord>& arguments) {
    uint32_t i = static_cast<uint32_t>(arguments.size());
    for (VmWord a : arguments) rms_test::gStack[--i] = a;
    vsNative_popPointer = vsWord_fromPointer(&rms_test::gStack[0]);
    vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow = 0xDEAD;
    native();
    return static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow);
  }
};
