// Handle vectors: a growable array of handles in a memory handle, for a
// container's children and a list's items.
//
//   JoeVector (a memory handle)
//     0 tag | 4 capacity | 8 count | 12 items: a handle of capacity words
//
// The capacity starts at 8 and doubles when an entry does not fit; it
// never shrinks. A growth that cannot be made (no memory, or the capacity
// would reach 0x20000000 entries) refuses the entry and leaves the vector
// as it was.
#pragma once

#include <cstddef>
#include <cstdint>

struct JoeVector {
  uint32_t tag;
  int32_t capacity;
  int32_t count;
  int32_t items;
};
static_assert(sizeof(JoeVector) == 16);
static_assert(offsetof(JoeVector, count) == 8 && offsetof(JoeVector, items) == 12);

// A handle, or -1 without memory.
int32_t joeVector_create();
void joeVector_destroy(int32_t v);
int32_t joeVector_count(int32_t v);
int32_t joeVector_capacity(int32_t v);
// An index outside 0..count-1 raises error 3.
int32_t joeVector_get(int32_t v, int32_t i);
// 0, or -1 when the vector cannot grow. An index outside 0..count raises
// error 3.
int32_t joeVector_append(int32_t v, int32_t item);
int32_t joeVector_insert(int32_t v, int32_t item, int32_t i);
// An index outside 0..count-1 raises error 3.
void joeVector_remove(int32_t v, int32_t i);
// Count 0, capacity kept.
void joeVector_clear(int32_t v);
