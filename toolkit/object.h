// Tag-checked access to toolkit records: components, strings, vectors.
//
// A toolkit record lives in a memory handle; the word at its tag offset
// (0 for the base record, the subclass's own offset for a subclass) holds
// the class tag, the address of the init function of the module that owns
// the record. Every access locks the handle, compares the tag (error 4 on a
// mismatch, after unlocking), and the get and set forms unlock again before
// they return. Function words in records (handlers, hooks, tags) are code
// addresses as VM words: the programs are not position independent, so
// their code lies below 4 GiB.
#pragma once

#include <cstdint>

#include "ce/substrate/vm_word.h"

// A function's address as a record word, and back.
template <class Fn>
inline uint32_t joeWord_fromFunction(Fn fn) {
  return fn == nullptr ? 0 : vsWord_fromPointer(reinterpret_cast<const void*>(fn));
}
template <class Fn>
inline Fn joeWord_toFunction(uint32_t word) {
  return reinterpret_cast<Fn>(static_cast<uintptr_t>(word));
}

// Locks the handle and checks its tag: the record's address.
void* joeObject_lock(int32_t handle, int32_t tagOffset, uint32_t tag);

int32_t joeObject_getInt(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field);
void joeObject_setInt(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, int32_t value);
uint32_t joeObject_getWord(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field);
void joeObject_setWord(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, uint32_t value);
uint8_t joeObject_getByte(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field);
void joeObject_setByte(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, uint8_t value);
// Booleans are bytes; a value other than 0 or 1 raises error 3.
int32_t joeObject_getBool(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field);
void joeObject_setBool(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, int32_t value);
// Two adjacent int fields in one lock.
void joeObject_setPair(int32_t handle, int32_t tagOffset, uint32_t tag, int32_t field, int32_t first,
                       int32_t second);
