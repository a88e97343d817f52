// Toolkit strings: UTF-16 text in a memory handle, fixed (made once from
// characters) or an editable buffer of fixed capacity.
//
//   JoeString (capacity x 2 + 20 bytes)
//     0 tag | 4 buffer tag (0 fixed) | 8 lock count | 12 length | 16 capacity
//    20 characters: capacity UTF-16 units, not terminated
//
// Pinning: the handle stays locked exactly while the lock count is above
// 0, and no change is allowed then. Only buffers change; a change of a
// fixed string fails the buffer-tag check (error 4).
#pragma once

#include <cstddef>
#include <cstdint>

struct JoeString {
  uint32_t tag;
  uint32_t bufferTag;
  uint32_t lockCount;
  int32_t length;
  int32_t capacity;
  // the characters follow
};
inline constexpr int32_t kJoeStringHeaderBytes = 20;
static_assert(sizeof(JoeString) == kJoeStringHeaderBytes);
static_assert(offsetof(JoeString, lockCount) == 8 && offsetof(JoeString, capacity) == 16);
// Capacities stay below this.
inline constexpr int32_t kJoeStringCapacityLimit = 0x3FFFFFF6;

int32_t joeString_moduleInit(int32_t count, const char* const* options);
int32_t joeString_moduleFin();

// A fixed string of the characters (null with length 0 is empty), or -1
// without memory. A negative length, or null with a length, raises error 3.
int32_t joeString_fromChars(const uint16_t* chars, int32_t length);
// An empty buffer, or -1 without memory.
int32_t joeString_createBuffer(int32_t capacity);
// A pinned string raises error 5.
void joeString_destroy(int32_t handle);

uint16_t* joeString_lockChars(int32_t handle);
void joeString_unlockChars(int32_t handle);
int32_t joeString_length(int32_t handle);
int32_t joeString_capacity(int32_t buffer);
// The pin count (0 when the string is free to change).
uint32_t joeString_lockCount(int32_t handle);

void joeString_set(int32_t buffer, const uint16_t* chars, int32_t length);
void joeString_insert(int32_t buffer, const uint16_t* chars, int32_t count, int32_t position);
void joeString_delete(int32_t buffer, int32_t position, int32_t count);
