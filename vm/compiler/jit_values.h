// Compiler values: every operand of a bytecode while a method is compiled,
// a constant known at compile time or one or two registers holding it.
//
//   byte 0 type | 1 where | 2 flags | 3 spare | aux | low | high   (16 bytes)
//
// type: a basic type code (double 7 and long 11 take two words); where: 0
// nowhere, 1 constant, 2 register(s); low: the register or the constant
// (low word of a long or double), high: the second register or the high
// word. A value in registers holds one reference of each; setting a value
// releases what it held before.
#pragma once

#include <cstddef>
#include <cstdint>

#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_frame.h"

enum JitValueFlag : uint8_t {
  kJitValueNull = 1,       // the null constant
  kJitValueNonNull = 2,    // known not null
  kJitValueMinLength = 4,  // an array of at least aux elements
  kJitValueFixed = 8,      // null or outside the heap: never moves, needs no barrier
  kJitValueString = 16,    // a String object
};

struct JitValue {
  uint8_t type;
  uint8_t where;
  uint8_t flags;
  uint8_t spare;
  uint32_t aux;
  uint32_t low;
  uint32_t high;
};
static_assert(sizeof(JitValue) == 16 && offsetof(JitValue, aux) == 4 && offsetof(JitValue, low) == 8 &&
              offsetof(JitValue, high) == 12);

// Nowhere, no flags.
void jitValue_init(JitValue* v, int32_t type);
// True for the two-word types, long and double.
bool jitValue_isPair(const JitValue* v);

// Constants (where 1).
void jitValue_setInt(JitContext* c, JitValue* v, int32_t value);
void jitValue_setFloat(JitContext* c, JitValue* v, uint32_t bits);
void jitValue_setLong(JitContext* c, JitValue* v, int64_t value);
void jitValue_setDouble(JitContext* c, JitValue* v, uint64_t bits);
void jitValue_setWord(JitContext* c, JitValue* v, int32_t type, uint32_t word);
void jitValue_setPair(JitContext* c, JitValue* v, int32_t type, uint32_t low, uint32_t high);
// Registers (where 2); the caller's references pass to the value.
void jitValue_setRegister(JitContext* c, JitValue* v, int32_t type, uint32_t r);
void jitValue_setRegisterPair(JitContext* c, JitValue* v, int32_t type, uint32_t low, uint32_t high);
// An object constant: null is the constant 0 with flags 1 | 8; another
// object is loaded into a fresh register as a reference literal, with flag
// 2, 8 when it lies outside the heap and 16 when it is a String.
void jitValue_setObject(JitContext* c, JitValue* v, const VmRef* object);

// Into registers: one (two for long and double) fresh ones, a constant
// loaded into them; nothing for a value already in registers.
void jitValue_materialize(JitContext* c, JitValue* v);
// dst takes src's registers (one more reference each) or constant.
void jitValue_copy(JitContext* c, const JitValue* src, JitValue* dst);
// v moves to fresh registers of its type (MOV from the old ones, which it
// releases).
void jitValue_copyToFresh(JitContext* c, JitValue* v);
// Drops v's references (both registers of a long or double); nowhere.
void jitValue_release(JitContext* c, JitValue* v);

// A final static field of the holder (its value at byte `offset` of the
// class record, of the basic type) becomes a constant: only once the
// holder is initialised (before, the field still holds its default), and
// not for a reference into the young generation, which may move. Answers
// true when v was set.
bool jitValue_foldStaticField(JitContext* c, JitValue* v, const ClassRecord* holder, const FieldEntry* field,
                              int32_t type);
