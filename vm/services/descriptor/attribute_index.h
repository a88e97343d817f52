// An index over the keys of an attribute list, for the duplicate search of
// parsing and merging: open addressing over a table of node pointers in the
// environment's memory, FNV-1a over the key bytes, linear probing. The table
// always has at least twice as many slots as the keys it holds, so every
// probe ends at an empty slot; when a key would pass that bound, a table
// twice as large is built from the list. It owns no node; the list keeps
// the order of the attributes.
//
// A list of at most kVsAttributeIndex_walkKeys keys may do without a table
// (none could be had, or its room went to a node) and is searched by
// walking it: the same result, in a bounded time. A longer list always has
// its table: when none can be had, the entry fails and the caller refuses
// the descriptor as out of memory, so no search ever walks a long list.
// Nodes are allocated through the index, which gives a short list's table
// back when a node would not fit otherwise, so a short list that fits the
// environment without an index fits it with one.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_word.h"
#include "vm/services/descriptor/descriptor_env.h"
#include "vm/services/descriptor/descriptor_parser.h"

// The most keys a list searched by walking may hold.
inline constexpr uint32_t kVsAttributeIndex_walkKeys = 256;

struct VsAttributeIndex {
  VmPtr<OamsAttribute>* slots;  // null: no table
  uint32_t mask;                // slots - 1
  uint32_t keys;                // keys entered
};

// An index sized for `keys` distinct keys (a hint: it grows past them), or
// without a table when the environment cannot hold one now.
void vsAttributeIndex_open(OamsEnv* env, VsAttributeIndex* index, int32_t keys);
void vsAttributeIndex_close(OamsEnv* env, VsAttributeIndex* index);
// The node of the list starting at head whose key has exactly these bytes,
// or null.
OamsAttribute* vsAttributeIndex_find(const VsAttributeIndex* index, OamsAttribute* head, const char* key,
                                     int32_t length);
// Memory for one node, or null; without room a short list's table is
// released first.
OamsAttribute* vsAttributeIndex_newNode(OamsEnv* env, VsAttributeIndex* index);
// Enters a node whose key the index does not hold yet and which the list
// starting at head already ends with. False when the list has grown past
// kVsAttributeIndex_walkKeys and no table for it can be had.
bool vsAttributeIndex_add(OamsEnv* env, VsAttributeIndex* index, OamsAttribute* head, OamsAttribute* node);
