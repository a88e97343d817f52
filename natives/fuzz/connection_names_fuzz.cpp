// Scheme and class names from a MIDlet through the connection framework's
// natives, as the call stub hands them over: Java strings of any UTF-16
// units, registered with nativeSetProtocolName and looked up with
// nativeGetProtocolName, against a model of the registry (20 entries, a
// scheme once in any ASCII letter case, both names as their ASCII
// conversion up to its first NUL). Each input runs on a freshly booted heap.
//
//   input: records of [op][units n][n UTF-16 units] ...; op bit 0: a
//   registration (a second string follows), else a look-up; op bit 1: a
//   null string instead of the first
#include <map>
#include <string>
#include <vector>

#include "natives/connection_natives.h"
#include "tests/core/heap_boot.h"
#include "tests/support/fuzz_main.h"
#include "vm/core/interp/native_bodies.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_roots.h"
#include "vm/core/startup/service_hooks.h"
#include "vm/core/threads/thread_record.h"

namespace {

constexpr uint32_t kSlots = 4;
constexpr size_t kEntries = 20;
VS_VMBSS(VmWord[4]) gStack = {};
VS_VMBSS(NativeFrame) gFrame = {};
VS_VMBSS(VmRef[kSlots]) gSlots = {};

void check(bool ok) {
  if (!ok) __builtin_trap();
}

// What the native sees of a string: units above 0x7F as '?', up to the
// first NUL.
std::string asciiOf(const std::u16string& units) {
  std::string text;
  for (char16_t u : units) {
    if (u == 0) break;
    text.push_back(u < 0x80 ? static_cast<char>(u) : '?');
  }
  return text;
}

std::string lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

int32_t call(void (*native)(), std::vector<VmWord> arguments) {
  uint32_t i = static_cast<uint32_t>(arguments.size());
  for (VmWord a : arguments) gStack[--i] = a;
  vsNative_popPointer = vsWord_fromPointer(&gStack[0]);
  vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow = 0xDEAD;
  native();
  return static_cast<int32_t>(vsRef_as<ThreadRecord>(vsVmGlobals.currentThread)->resultLow);
}

VmRef string(uint32_t slot, const std::u16string& units) {
  gSlots[slot] = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(units.data()),
                                             static_cast<int32_t>(units.size()));
  check(gSlots[slot] != 0);
  return gSlots[slot];
}

bool take(const uint8_t*& at, const uint8_t* end, std::u16string* units) {
  if (at == end) return false;
  const size_t n = *at++;
  units->clear();
  for (size_t i = 0; i < n && end - at >= 2; ++i, at += 2)
    units->push_back(static_cast<char16_t>(at[0] | at[1] << 8));
  return true;
}

void body(const uint8_t* data, size_t size) {
  check(vsTestHeap_boot(kTestHeapBytes, kTestHeapBytes));
  vsConnection_resetRegistries();
  vsVmGlobals.currentThread = vsJavaHeap_newThreadRecord();
  check(vsVmGlobals.currentThread != 0);
  vsNativeMethod_pushLocalFrame(kSlots, &gFrame, gSlots);
  std::map<std::string, std::string> model;  // by scheme in lower case
  const uint8_t* at = data;
  const uint8_t* end = data + size;
  for (int ops = 0; at != end && ops < 64; ++ops) {
    const uint8_t op = *at++;
    std::u16string scheme;
    if (!take(at, end, &scheme)) break;
    const bool null = (op & 2) != 0;
    const std::string key = lower(asciiOf(scheme));
    if ((op & 1) != 0) {
      std::u16string className;
      if (!take(at, end, &className)) break;
      const VmRef s = null ? 0 : string(0, scheme);
      const int32_t taken =
          call(Java_com_vostel_io_GenericConnection_nativeSetProtocolName, {s, string(1, className)});
      const bool expected = !null && model.count(key) == 0 && model.size() < kEntries;
      check(taken == (expected ? 1 : 0));
      if (expected) model[key] = asciiOf(className);
    } else {
      const VmRef found = static_cast<VmRef>(
          call(Java_com_vostel_io_GenericConnection_nativeGetProtocolName, {null ? 0 : string(0, scheme)}));
      const auto entry = null ? model.end() : model.find(key);
      if (entry == model.end()) {
        check(found == 0);
      } else {
        check(found != 0);
        const uint16_t* units = vsNativeMethod_getStringChars(found);
        const std::string text(units, units + vsNativeMethod_getStringCount(found));
        check(text == entry->second);
      }
    }
  }
  vsNativeMethod_popLocalFrame(&gFrame);
  vsVmGlobals.currentThread = 0;
  vsNative_popPointer = 0;
  vsTestHeap_shutdown();
}

}  // namespace

VS_FUZZ_TARGET(body)
