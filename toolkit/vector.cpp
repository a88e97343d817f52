// Handle vectors (see vector.h).
#include "toolkit/vector.h"

#include <cstring>

#include "toolkit/joe_defs.h"
#include "toolkit/object.h"
#include "toolkit/service.h"

namespace {

// Stored in each vector's tag field and passed with each lock and field access, so a handle must
// carry this tag to be used as a vector.
uint32_t vectorTag() { return joeWord_fromFunction(&joeVector_create); }

JoeVector* lockVector(int32_t v) { return static_cast<JoeVector*>(joeObject_lock(v, 0, vectorTag())); }

// Unlocks first, so raising the error does not leave the vector locked.
void failVector(int32_t v, int32_t code) {
  joeHandle_unlock(v);
  joeError_raise(code);
}

// Doubles the capacity: false, with the vector unchanged, when it cannot.
bool growVector(JoeVector* vector) {
  // Doubled in 64 bits, so that overflow, a capacity of 0 and the limit are all refused. Example:
  // 8 becomes 16.
  const int64_t capacity = static_cast<int64_t>(vector->capacity) * 2;
  if (capacity <= 0 || capacity >= kJoeVectorCapacityLimit) return false;
  const int32_t items = joeHandle_alloc(static_cast<int32_t>(capacity) * 4);
  if (items == kJoeNoHandle) return false;
  void* to = joeHandle_lock(items);
  const void* from = joeHandle_lock(vector->items);
  // Only the count items in use are copied. The old storage is freed only after the copy succeeds.
  std::memcpy(to, from, static_cast<size_t>(vector->count) * 4);
  joeHandle_unlock(vector->items);
  joeHandle_unlock(items);
  joeHandle_free(vector->items);
  vector->items = items;
  vector->capacity = static_cast<int32_t>(capacity);
  return true;
}

}  // namespace

int32_t joeVector_create() {
  const int32_t v = joeHandle_alloc(sizeof(JoeVector));
  if (v == kJoeNoHandle) return kJoeNoHandle;
  const int32_t items = joeHandle_alloc(kJoeVectorFirstCapacity * 4);
  // If the item storage cannot be had, the vector handle is freed too, so a failed create holds
  // nothing.
  if (items == kJoeNoHandle) {
    joeHandle_free(v);
    return kJoeNoHandle;
  }
  auto* vector = static_cast<JoeVector*>(joeHandle_lock(v));
  *vector = {vectorTag(), kJoeVectorFirstCapacity, 0, items};
  joeHandle_unlock(v);
  return v;
}

void joeVector_destroy(int32_t v) {
  JoeVector* vector = lockVector(v);
  const int32_t items = vector->items;
  // The tag is cleared and the items handle read while the vector is still locked; then both
  // handles are freed.
  vector->tag = 0;
  joeHandle_unlock(v);
  joeHandle_free(items);
  joeHandle_free(v);
}

int32_t joeVector_count(int32_t v) { return joeObject_getInt(v, 0, vectorTag(), offsetof(JoeVector, count)); }
int32_t joeVector_capacity(int32_t v) {
  return joeObject_getInt(v, 0, vectorTag(), offsetof(JoeVector, capacity));
}

int32_t joeVector_get(int32_t v, int32_t i) {
  JoeVector* vector = lockVector(v);
  // The index must name an existing item.
  if (i < 0 || i >= vector->count) failVector(v, kJoeErrorArgument);
  const int32_t item = static_cast<const int32_t*>(joeHandle_lock(vector->items))[i];
  joeHandle_unlock(vector->items);
  joeHandle_unlock(v);
  return item;
}

int32_t joeVector_append(int32_t v, int32_t item) { return joeVector_insert(v, item, joeVector_count(v)); }

int32_t joeVector_insert(int32_t v, int32_t item, int32_t i) {
  JoeVector* vector = lockVector(v);
  // i may equal the count, which appends.
  if (i < 0 || i > vector->count) failVector(v, kJoeErrorArgument);
  // Grows only when full. A failed growth returns -1 and leaves the vector unchanged.
  if (vector->count == vector->capacity && !growVector(vector)) {
    joeHandle_unlock(v);
    return -1;
  }
  auto* items = static_cast<int32_t*>(joeHandle_lock(vector->items));
  // Shifts the items from i onward up by one to open slot i.
  std::memmove(items + i + 1, items + i, static_cast<size_t>(vector->count - i) * 4);
  items[i] = item;
  ++vector->count;
  joeHandle_unlock(vector->items);
  joeHandle_unlock(v);
  return 0;
}

void joeVector_remove(int32_t v, int32_t i) {
  JoeVector* vector = lockVector(v);
  if (i < 0 || i >= vector->count) failVector(v, kJoeErrorArgument);
  auto* items = static_cast<int32_t*>(joeHandle_lock(vector->items));
  // Shifts the items after i down by one over slot i.
  std::memmove(items + i, items + i + 1, static_cast<size_t>(vector->count - i - 1) * 4);
  --vector->count;
  joeHandle_unlock(vector->items);
  joeHandle_unlock(v);
}

// Only the count is reset. The capacity and item storage are kept.
void joeVector_clear(int32_t v) { joeObject_setInt(v, 0, vectorTag(), offsetof(JoeVector, count), 0); }
