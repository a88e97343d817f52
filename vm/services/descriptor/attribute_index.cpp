// The key index of attribute lists (see attribute_index.h).
#include "vm/services/descriptor/attribute_index.h"

#include <cstring>

namespace {

// Beyond this many keys a table would not fit the 32-bit address space.
constexpr uint32_t kMaxKeys = 1u << 27;
constexpr uint32_t kFirstSlots = 16;

uint32_t hashOf(const char* key, int32_t length) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < length; ++i) h = (h ^ static_cast<uint8_t>(key[i])) * 16777619u;
  return h;
}

bool sameKey(const OamsAttribute* node, const char* key, int32_t length) {
  return node->keyLength == length && std::memcmp(node->key.get(), key, static_cast<size_t>(length)) == 0;
}

void insert(VsAttributeIndex* index, OamsAttribute* node) {
  uint32_t at = hashOf(node->key.get(), node->keyLength) & index->mask;
  while (index->slots[at]) at = (at + 1) & index->mask;
  index->slots[at] = node;
}

// Replaces the table with one of at least twice `keys` slots holding every
// node of the list; false (the old table kept) when it cannot be had.
bool rebuild(OamsEnv* env, VsAttributeIndex* index, OamsAttribute* head, uint32_t keys) {
  if (keys > kMaxKeys) return false;
  uint32_t slots = kFirstSlots;
  while (slots < 2 * keys) slots *= 2;
  const uint32_t bytes = slots * static_cast<uint32_t>(sizeof(VmPtr<OamsAttribute>));
  auto* table = static_cast<VmPtr<OamsAttribute>*>(vsDescriptor_memAlloc(env, bytes));
  if (table == nullptr) return false;
  std::memset(static_cast<void*>(table), 0, bytes);
  vsDescriptor_memFree(env, index->slots);
  index->slots = table;
  index->mask = slots - 1;
  for (OamsAttribute* a = head; a != nullptr; a = a->next.get()) insert(index, a);
  return true;
}

}  // namespace

void vsAttributeIndex_open(OamsEnv* env, VsAttributeIndex* index, int32_t keys) {
  index->slots = nullptr;
  index->mask = 0;
  index->keys = 0;
  rebuild(env, index, nullptr, keys > 0 ? static_cast<uint32_t>(keys) : 0);
}

void vsAttributeIndex_close(OamsEnv* env, VsAttributeIndex* index) {
  vsDescriptor_memFree(env, index->slots);
  index->slots = nullptr;
  index->mask = 0;
}

OamsAttribute* vsAttributeIndex_find(const VsAttributeIndex* index, OamsAttribute* head, const char* key,
                                     int32_t length) {
  if (index->slots == nullptr) return vsDescriptor_findByKey(head, key, length);
  for (uint32_t at = hashOf(key, length) & index->mask;; at = (at + 1) & index->mask) {
    OamsAttribute* node = index->slots[at].get();
    if (node == nullptr || sameKey(node, key, length)) return node;
  }
}

OamsAttribute* vsAttributeIndex_newNode(OamsEnv* env, VsAttributeIndex* index) {
  void* node = vsDescriptor_memAlloc(env, sizeof(OamsAttribute));
  if (node == nullptr && index->slots != nullptr && index->keys < kVsAttributeIndex_walkKeys) {
    vsAttributeIndex_close(env, index);
    node = vsDescriptor_memAlloc(env, sizeof(OamsAttribute));
  }
  return static_cast<OamsAttribute*>(node);
}

bool vsAttributeIndex_add(OamsEnv* env, VsAttributeIndex* index, OamsAttribute* head, OamsAttribute* node) {
  const uint32_t keys = ++index->keys;
  if (index->slots != nullptr && 2 * keys <= index->mask + 1) {
    insert(index, node);
    return true;
  }
  // The table is full to half, or there is none: a larger one from the
  // list (which holds the node), or a short list goes without.
  if (rebuild(env, index, head, 2 * keys)) return true;
  if (keys > kVsAttributeIndex_walkKeys) return false;
  vsAttributeIndex_close(env, index);
  return true;
}
