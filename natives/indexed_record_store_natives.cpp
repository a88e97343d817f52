// Natives of the record-store index (see indexed_record_store_natives.h).
#include "natives/indexed_record_store_natives.h"

#include <cstdint>

#include "port/random_access_file.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/memory_service.h"

namespace {

constexpr char kOutOfMemoryClass[] = "java/lang/OutOfMemoryError";

// A String's characters in a native block (one unit more, so an empty
// string also has a block).
struct Units {
  // Null until copy allocates, so release frees only blocks that exist, even after a failed copy.
  uint16_t* chars = nullptr;
  int32_t count = 0;
};

bool copy(const VmRef* string, Units* out) {
  // A null string fails before any allocation.
  if (*string == 0) return false;
  out->count = vsNativeMethod_getStringLength(string);
  // One unit more than the length, so a zero-length string still asks for 2 bytes and gets a
  // block.
  out->chars = static_cast<uint16_t*>(vsMemory_allocPointer((out->count + 1) * 2));
  if (out->chars == nullptr) return false;
  vsNativeMethod_getStringRegion(string, 0, out->count, out->chars);
  return true;
}

// Vendor and name (the name on top of the stack) as copies; false when
// either is null or cannot be copied. The caller frees both blocks.
bool suiteStrings(Units* vendor, Units* name) {
  VmHandle strings[2];
  vsHandle_pushEmpty(&strings[0]);
  vsHandle_pushEmpty(&strings[1]);
  // The name is on top, so it is popped first into strings[1], leaving strings[0] for the vendor
  // below it.
  strings[1].object = static_cast<VmRef>(vsNativeMethod_popInt());
  strings[0].object = static_cast<VmRef>(vsNativeMethod_popInt());
  // The name is copied only after the vendor copy succeeds; on a failure the vendor block may
  // already exist, and the caller's release frees it.
  const bool copied = copy(&strings[0].object, vendor) && copy(&strings[1].object, name);
  vsHandle_close(&strings[0]);
  return copied;
}

void release(Units* vendor, Units* name) {
  if (vendor->chars != nullptr) vsMemory_freePointer(vendor->chars);
  if (name->chars != nullptr) vsMemory_freePointer(name->chars);
}

template <class Switch>
void switchWrite(Switch call) {
  Units vendor, name;
  // The port call's answer is dropped; the native returns nothing.
  if (suiteStrings(&vendor, &name)) call(vendor.chars, vendor.count, name.chars, name.count);
  release(&vendor, &name);
}

}  // namespace

extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetSizeAvailable() {
  // Both suite strings are popped and not used; the answer is the port's alone.
  vsNativeMethod_popInt();
  vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(JkRecordStoreGetSizeAvailable());
}

extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeGetFilePath() {
  // 0, the null string, answers a null or uncopyable argument, a path length of 0 or below, and a
  // failed second port call.
  vsNativeMethod_setReturnInt(0);
  // The kind is on top and popped first, narrowed to its low byte with its sign.
  const int32_t kind = static_cast<int8_t>(vsNativeMethod_popInt());
  Units vendor, name;
  if (suiteStrings(&vendor, &name)) {
    // The first call, with no buffer, answers the path length; the second fills a buffer of that
    // length plus one unit and answers 0 on success.
    const int32_t length =
        JkRecordStoreGetFilePath(vendor.chars, vendor.count, name.chars, name.count, kind, nullptr);
    if (length > 0) {
      auto* path = static_cast<uint16_t*>(vsMemory_allocPointer((length + 1) * 2));
      if (path == nullptr) {
        vsNativeMethod_throwException(kOutOfMemoryClass);
      } else {
        if (JkRecordStoreGetFilePath(vendor.chars, vendor.count, name.chars, name.count, kind, path) == 0)
          vsNativeMethod_setReturnInt(static_cast<int32_t>(vsNativeMethod_createString(path, length)));
        vsMemory_freePointer(path);
      }
    }
  }
  release(&vendor, &name);
}

extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeEnableWrite() {
  switchWrite(JkRecordStoreEnableWrite);
}

extern "C" void Java_com_vostel_rms_IndexedRecordStoreManager_nativeDisableWrite() {
  switchWrite(JkRecordStoreDisableWrite);
}
