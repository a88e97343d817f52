// The key index of attribute lists (see attribute_index.h).
#include "vm/services/descriptor/attribute_index.h"

#include <cstring>

namespace {

// Beyond this many keys a table would not fit the 32-bit address space.
constexpr uint32_t kMaxKeys = 1u << 27;

uint32_t hashOf(const char* key, int32_t length) {
  uint32_t h = 2166136261u;
  for (int32_t i = 0; i < length; ++i) h = (h ^ static_cast<uint8_t>(key[i])) * 16777619u;
  return h;
}

bool sameKey(const OamsAttribute* node, const char* key, int32_t length) {
  return node->keyLength == length && std::memcmp(node->key.get(), key, static_cast<size_t>(length)) == 0;
}

}  // namespace

void vsAttributeIndex_open(OamsEnv* env, VsAttributeIndex* index, int32_t keys) {
  index->slots = nullptr;
  index->mask = 0;
  const uint32_t wanted = keys > 0 ? static_cast<uint32_t>(keys) : 0;
  if (wanted > kMaxKeys) return;
  uint32_t slots = 16;
  while (slots < 2 * wanted) slots *= 2;
  const uint32_t bytes = slots * static_cast<uint32_t>(sizeof(VmPtr<OamsAttribute>));
  auto* table = static_cast<VmPtr<OamsAttribute>*>(vsDescriptor_memAlloc(env, bytes));
  if (table == nullptr) return;
  std::memset(static_cast<void*>(table), 0, bytes);
  index->slots = table;
  index->mask = slots - 1;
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
  if (node == nullptr && index->slots != nullptr) {
    vsAttributeIndex_close(env, index);
    node = vsDescriptor_memAlloc(env, sizeof(OamsAttribute));
  }
  return static_cast<OamsAttribute*>(node);
}

void vsAttributeIndex_add(VsAttributeIndex* index, OamsAttribute* node) {
  if (index->slots == nullptr) return;
  uint32_t at = hashOf(node->key.get(), node->keyLength) & index->mask;
  while (index->slots[at]) at = (at + 1) & index->mask;
  index->slots[at] = node;
}
