// Toolkit strings (see string.h).
#include "toolkit/string.h"

#include <cstring>

#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// Each tag is the word of a function's address, worked out on every call: joeString_moduleInit's
// for every string, and joeString_createBuffer's for the buffer tag.
uint32_t stringTag() { return joeWord_fromFunction(&joeString_moduleInit); }
// The second identity of an editable buffer.
uint32_t bufferTag() { return joeWord_fromFunction(&joeString_createBuffer); }

// The characters start right after the 20-byte header.
uint16_t* charsOf(JoeString* s) {
  return reinterpret_cast<uint16_t*>(reinterpret_cast<uint8_t*>(s) + kJoeStringHeaderBytes);
}

int32_t create(const uint16_t* chars, int32_t length, int32_t capacity, bool editable) {
  // A negative capacity fails here as well, because a length of 0 or more exceeds it. The limit
  // keeps capacity*2+20 in range: the largest allowed capacity, 0x3FFFFFF5, needs 0x7FFFFFFE
  // bytes.
  if (length < 0 || length > capacity || capacity >= kJoeStringCapacityLimit) {
    joeError_raise(kJoeErrorArgument);
  }
  if (chars == nullptr && length > 0) joeError_raise(kJoeErrorArgument);
  const int32_t handle = joeHandle_alloc(capacity * 2 + kJoeStringHeaderBytes);
  // Running out of memory returns -1 instead of raising, so callers must test the result.
  if (handle == kJoeNoHandle) return kJoeNoHandle;
  auto* s = static_cast<JoeString*>(joeHandle_lock(handle));
  s->tag = stringTag();
  // A fixed string keeps 0 in this field, so a lock that asks for the buffer tag cannot match it.
  s->bufferTag = editable ? bufferTag() : 0;
  s->lockCount = 0;
  s->length = length;
  s->capacity = capacity;
  if (chars != nullptr && length > 0) std::memcpy(charsOf(s), chars, static_cast<size_t>(length) * 2);
  joeHandle_unlock(handle);
  return handle;
}

// Locks a buffer for a change: error 4 for a fixed string, 5 while pinned.
JoeString* lockForChange(int32_t buffer) {
  auto* s = static_cast<JoeString*>(joeObject_lock(buffer, 4, bufferTag()));
  // The lock was matched on the buffer tag only, so the main tag at offset 0 is checked as well
  // before the header is used.
  if (s->tag != stringTag()) {
    joeHandle_unlock(buffer);
    joeError_raise(kJoeErrorHandle);
  }
  if (s->lockCount != 0) {
    joeHandle_unlock(buffer);
    joeError_raise(kJoeErrorState);
  }
  return s;
}

// The handle is unlocked first because joeError_raise does not return; without this the lock would
// stay held. Callers therefore need no return after calling it.
void failChange(int32_t buffer, int32_t code) {
  joeHandle_unlock(buffer);
  joeError_raise(code);
}

}  // namespace

int32_t joeString_moduleInit(int32_t, const char* const*) { return 0; }
int32_t joeString_moduleFin() { return 0; }

int32_t joeString_fromChars(const uint16_t* chars, int32_t length) {
  return create(chars, length, length, false);
}

int32_t joeString_createBuffer(int32_t capacity) { return create(nullptr, 0, capacity, true); }

void joeString_destroy(int32_t handle) {
  auto* s = static_cast<JoeString*>(joeObject_lock(handle, 0, stringTag()));
  // A pinned string cannot be destroyed; failChange also drops the lock that was just taken.
  if (s->lockCount > 0) failChange(handle, kJoeErrorState);
  // The tag is cleared before the free, so the block no longer carries stringTag(), the value
  // every access here is checked against.
  s->tag = 0;
  joeHandle_unlock(handle);
  joeHandle_free(handle);
}

uint16_t* joeString_lockChars(int32_t handle) {
  auto* s = static_cast<JoeString*>(joeObject_lock(handle, 0, stringTag()));
  // One more pin would wrap the count to 0, so a count at the top of its range raises
  // kJoeErrorLock instead.
  if (s->lockCount == 0xFFFFFFFFu) failChange(handle, kJoeErrorLock);
  // The first pin keeps its lock until the last unpin.
  if (s->lockCount != 0) joeHandle_unlock(handle);
  ++s->lockCount;
  return charsOf(s);
}

void joeString_unlockChars(int32_t handle) {
  auto* s = static_cast<JoeString*>(joeObject_lock(handle, 0, stringTag()));
  // Unpinning an unpinned string raises an error. Otherwise the lock joeObject_lock just took is
  // dropped, and when the count reaches 0 the lock kept by the first pin is dropped too.
  if (s->lockCount == 0) failChange(handle, kJoeErrorState);
  const uint32_t left = --s->lockCount;
  joeHandle_unlock(handle);
  if (left == 0) joeHandle_unlock(handle);
}

int32_t joeString_length(int32_t handle) {
  return joeObject_getInt(handle, 0, stringTag(), offsetof(JoeString, length));
}
// Capacity is read through the buffer tag at offset 4, so asking for the capacity of a fixed
// string is refused, while length and the pin count accept either kind.
int32_t joeString_capacity(int32_t buffer) {
  return joeObject_getInt(buffer, 4, bufferTag(), offsetof(JoeString, capacity));
}
uint32_t joeString_lockCount(int32_t handle) {
  return joeObject_getWord(handle, 0, stringTag(), offsetof(JoeString, lockCount));
}

void joeString_set(int32_t buffer, const uint16_t* chars, int32_t length) {
  // The arguments are checked before the lock, so these failures leave nothing to unlock. memmove
  // lets chars overlap the buffer's own characters.
  if (length < 0 || (chars == nullptr && length > 0)) joeError_raise(kJoeErrorArgument);
  JoeString* s = lockForChange(buffer);
  if (length > s->capacity) failChange(buffer, kJoeErrorArgument);
  s->length = length;
  if (length > 0) std::memmove(charsOf(s), chars, static_cast<size_t>(length) * 2);
  joeHandle_unlock(buffer);
}

void joeString_insert(int32_t buffer, const uint16_t* chars, int32_t count, int32_t position) {
  if (count < 0 || (chars == nullptr && count > 0)) joeError_raise(kJoeErrorArgument);
  JoeString* s = lockForChange(buffer);
  // The sum is taken in 64 bits, so length plus a large count cannot wrap to a value below the
  // capacity.
  const int64_t grown = static_cast<int64_t>(s->length) + count;
  if (grown > s->capacity || position < 0 || position > s->length) failChange(buffer, kJoeErrorArgument);
  if (count > 0) {
    uint16_t* text = charsOf(s);
    // The tail moves up first, then the new units fill the gap: with length 5, inserting 2 at
    // position 2 moves 3 units from 2 to 4, writes at 2 and 3, and leaves length 7.
    std::memmove(text + position + count, text + position, static_cast<size_t>(s->length - position) * 2);
    std::memmove(text + position, chars, static_cast<size_t>(count) * 2);
    s->length += count;
  }
  joeHandle_unlock(buffer);
}

void joeString_delete(int32_t buffer, int32_t position, int32_t count) {
  // Checking position > INT32_MAX - count keeps position + count from overflowing below.
  if (count < 0 || position < 0 || position > INT32_MAX - count) joeError_raise(kJoeErrorArgument);
  JoeString* s = lockForChange(buffer);
  const int32_t end = position + count;
  if (position > s->length || end > s->length) failChange(buffer, kJoeErrorArgument);
  if (count > 0) {
    uint16_t* text = charsOf(s);
    // The units after end slide down over the deleted ones: with length 7, deleting 3 at position
    // 2 moves 2 units from 5 to 2 and leaves length 4.
    std::memmove(text + position, text + end, static_cast<size_t>(s->length - end) * 2);
    s->length -= count;
  }
  joeHandle_unlock(buffer);
}
