// An index over the keys of an attribute list, for the duplicate search of
// parsing and merging: open addressing over a table of node pointers in the
// environment's memory, FNV-1a over the key bytes, linear probing. The table
// has at least twice as many slots as the keys it was opened for, so every
// probe ends at an empty slot. It owns no node; the list keeps the order of
// the attributes.
//
// Without memory for the table the index has none and a search walks the
// list instead: the result is the same, only slower. Nodes are allocated
// through the index, which gives the table's room back when a node would not
// fit otherwise, so a list that fits the environment without an index fits
// it with one.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "vm/services/descriptor/descriptor_env.h"
#include "vm/services/descriptor/descriptor_parser.h"

struct VsAttributeIndex {
  VmPtr<OamsAttribute>* slots;  // null: no table
  uint32_t mask;                // slots - 1
};

// An index for up to `keys` distinct keys.
void vsAttributeIndex_open(OamsEnv* env, VsAttributeIndex* index, int32_t keys);
void vsAttributeIndex_close(OamsEnv* env, VsAttributeIndex* index);
// The node of the list starting at head whose key has exactly these bytes,
// or null.
OamsAttribute* vsAttributeIndex_find(const VsAttributeIndex* index, OamsAttribute* head, const char* key,
                                     int32_t length);
// Memory for one node, or null; without room the table is released first.
OamsAttribute* vsAttributeIndex_newNode(OamsEnv* env, VsAttributeIndex* index);
// Enters a node whose key the index does not hold yet.
void vsAttributeIndex_add(VsAttributeIndex* index, OamsAttribute* node);
