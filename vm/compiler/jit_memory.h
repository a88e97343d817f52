// The code generator's memory operands: loads and stores of instance and
// static fields and of array elements with their null and index checks,
// the array store check, allocation, monitors and the fast type checks.
//
// What compiled code reads of objects and classes (checked against the
// core's layout at compile time):
//
//   object      +0 near record        near   +0 class record
//   array       +4 length, +8 elements packed at the element size
//   class       +20, +24 two classes it is known to be a subtype of
//   record      +44 an object-array class's element class
//               from +48 an instance class's static fields (widened words)
//
// An access reaches its field as [base, #offset] when the offset fits the
// instruction (±4095 for LDR, STR and the byte stores, ±255 for the
// halfword and signed-byte forms), else through an address formed with ADD
// in a scratch register. A reference store into the heap is followed by
// the write barrier's card bit, unless the value is null or lies outside
// the heap.
//
// The fast type checks accept a class named by one of the two subtype
// words; everything else goes to the slow path, a work item that calls the
// runtime entry with the operands kept on the frame, where it reads them.
#pragma once

#include <cstdint>

#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_values.h"

// Field accesses: instance fields by byte offset with a null check unless
// the object is known not null; statics by the class record as base
// (withNullCheck false), whole words for the narrow types.
void jitCodeGen_loadField(JitContext* c, JitValue* result, JitValue* object, int32_t offset, int32_t type,
                          bool withNullCheck);
void jitCodeGen_storeField(JitContext* c, JitValue* value, JitValue* object, int32_t offset, int32_t type,
                           bool withNullCheck);
void jitCodeGen_loadStatic(JitContext* c, JitValue* result, const VmRef* holder, int32_t offset,
                           int32_t type);
void jitCodeGen_storeStatic(JitContext* c, JitValue* value, const VmRef* holder, int32_t offset,
                            int32_t type);

// arraylength.
void jitCodeGen_arrayLength(JitContext* c, JitValue* result, JitValue* array);
// The element accesses, with the index check (none for a constant index
// below a known minimum length); a reference store also passes the store
// check unless the value is null.
void jitCodeGen_loadElement(JitContext* c, JitValue* result, JitValue* array, JitValue* index, int32_t type);
void jitCodeGen_storeElement(JitContext* c, JitValue* value, JitValue* array, JitValue* index, int32_t type);

// Allocation, with the frame written back: the result is r0, not null.
void jitCodeGen_newInstance(JitContext* c, JitValue* result, const VmRef* cls);
void jitCodeGen_newArray(JitContext* c, JitValue* result, JitValue* length, int32_t elementType);
void jitCodeGen_newObjectArray(JitContext* c, JitValue* result, JitValue* length, const VmRef* arrayClass);
// The counts stay on the frame, where the runtime entry reads them.
void jitCodeGen_multiNewArray(JitContext* c, int32_t dimensions);

void jitCodeGen_monitorEnter(JitContext* c, JitValue* object);
void jitCodeGen_monitorExit(JitContext* c, JitValue* object);

// The object stays on the top of the frame; instanceof then replaces it by
// its int result.
void jitCodeGen_checkCast(JitContext* c, const VmRef* cls);
void jitCodeGen_instanceOf(JitContext* c, const VmRef* cls);
