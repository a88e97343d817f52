// Tag-checked record access (see object.h).
#include "toolkit/object.h"

#include <cstring>

#include "toolkit/joe_defs.h"
#include "toolkit/service.h"

namespace {

// Field offsets are byte offsets from the record's start, as offsetof gives them.
uint8_t* fieldOf(void* record, int32_t field) { return static_cast<uint8_t*>(record) + field; }

// Reads go through memcpy, so a field at any byte offset is read without alignment or aliasing
// requirements. A tag mismatch raises inside joeObject_lock before anything is copied.
template <class T>
T readField(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field) {
  void* record = joeObject_lock(handle, tagOffset, tag);
  T value;
  std::memcpy(&value, fieldOf(record, field), sizeof value);
  joeHandle_unlock(handle);
  return value;
}

template <class T>
void writeField(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, T value) {
  void* record = joeObject_lock(handle, tagOffset, tag);
  std::memcpy(fieldOf(record, field), &value, sizeof value);
  joeHandle_unlock(handle);
}

}  // namespace

// The tag is read at its own offset, since subclasses keep theirs after the base record. On a
// match the record is returned still locked, and the caller must call joeHandle_unlock.
void* joeObject_lock(int32_t handle, int32_t tagOffset, uint32_t tag) {
  void* record = joeHandle_lock(handle);
  uint32_t found;
  std::memcpy(&found, fieldOf(record, tagOffset), sizeof found);
  if (found != tag) {
    joeHandle_unlock(handle);
    joeError_raise(kJoeErrorHandle);
  }
  return record;
}

int32_t joeObject_getInt(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field) {
  return readField<int32_t>(handle, tagOffset, tag, field);
}
void joeObject_setInt(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, int32_t value) {
  writeField(handle, tagOffset, tag, field, value);
}
uint32_t joeObject_getWord(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field) {
  return readField<uint32_t>(handle, tagOffset, tag, field);
}
void joeObject_setWord(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, uint32_t value) {
  writeField(handle, tagOffset, tag, field, value);
}
uint8_t joeObject_getByte(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field) {
  return readField<uint8_t>(handle, tagOffset, tag, field);
}
void joeObject_setByte(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, uint8_t value) {
  writeField(handle, tagOffset, tag, field, value);
}
// One byte is read and returned as stored, so a byte of 2 comes back as 2.
int32_t joeObject_getBool(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field) {
  return readField<uint8_t>(handle, tagOffset, tag, field);
}
void joeObject_setBool(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, int32_t value) {
  // The value is checked before the handle is locked, so a bad value never reaches the record.
  if (value != 0 && value != 1) joeError_raise(kJoeErrorArgument);
  writeField(handle, tagOffset, tag, field, static_cast<uint8_t>(value));
}
// Writes `first` at `field` and `second` at `field + 4` under one lock instead of two separate set
// calls.
void joeObject_setPair(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, int32_t first,
                       int32_t second) {
  void* record = joeObject_lock(handle, tagOffset, tag);
  std::memcpy(fieldOf(record, field), &first, sizeof first);
  std::memcpy(fieldOf(record, field + 4), &second, sizeof second);
  joeHandle_unlock(handle);
}
