// The load-time pass that fuses a load or a constant push with the
// instructions after it into one of the fused loads and pushes of the
// bytecode table (241 to 250):
//
//   iload n; aload m (or aload_m); arraylength; if_icmplt
//                                          ->  iload_length_branch n
//   iload n; iload m (or iload_m); iconst_k and iadd or isub, or neither;
//   if_icmpeq .. if_icmple
//                                          ->  iload_compare_branch n
//   iload n; an array load (iaload .. saload), or dup2 and one
//                                          ->  iload_array_load n
//   iload n; iconst_k; iadd or isub; iaload, faload or aaload
//                                          ->  iload_offset_array_load n
//   iload n, bipush k or sipush k; then iadd, isub, imul, iand, ior,
//   ixor, ishl, ishr or iushr
//                                          ->  iload_int_arith n,
//                                              bipush_int_arith k or
//                                              sipush_int_arith k
//   aload n; iload m; dup2; daload
//                                          ->  aload_daload_update n (and
//                                              iload_array_load m)
//   aload n; getfield, or aload n; dup; getfield
//                                          ->  aload_getfield n
//   dload n; dadd, dsub, dmul or ddiv      ->  dload_arith n
//   dload n; dload m; dadd, dsub, dmul or ddiv
//                                          ->  dload_arith n (and dload_arith m)
//   dload n; aload m; getfield; dadd, dsub, dmul or ddiv
//                                          ->  dload_arith n (and aload_getfield m)
//   dload n; aload m (or aload_m); iload k; daload; dadd, dsub, dmul or ddiv
//                                          ->  dload_arith n (and iload_array_load k)
//
// An aload_getfield of a double field followed by another aload_getfield
// of a double field (or by an aload and an iload_array_load of a daload)
// and dadd, dsub, dmul or ddiv computes that pair as a dload_arith does.
//
// The double result of a dload_arith, of an aload_getfield with its
// arithmetic and of an iload_array_load or an aload_daload_update of a
// daload is the right operand of the dadd, dsub, dmul or ddiv
// instructions right after it, which its handler runs as well, and of the
// dload_arith sequences after those, and then of a putfield of a double
// field (once quickened), a dastore or a dstore that stores the last
// result.
//
// Only the load's (or push's) opcode changes: its operand and length, and
// the instructions after it, stay as they are, so every bci, branch
// target, handler range and stack-map entry keeps its meaning, a branch
// into the sequence runs the plain instructions, and everything that walks
// code reads the fused load as the load (the fused push as the push). Its
// handler runs the whole sequence in one dispatch (a sequence that ends in
// a branch first reaches the switch point the branch is); where a later
// instruction would throw, or (getfield, putfield, which resolve on their
// first run) is not yet the fast form the handler knows, it stops before
// that instruction, with the operand stack as the plain instructions leave
// it there, and leaves the rest to their own handlers.
//
// Only the operand forms of the loads are fused (the one-byte forms have no
// byte that could keep the local's number), and only at instruction starts.
// The pass runs over code of the class path once the verifier has accepted
// it, before any of it runs; the image's code is never rewritten, so no
// fused load or push ever stands in an image.
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

// The fused form of the load or push at bci of the method's code, from the
// instructions that follow it; 0 where none applies.
uint8_t vsMethod_fusedLoadAt(const VmRef* method, uint32_t bci);
// Rewrites every load and push of the method that has a fused form into it.
void vsMethod_fuseLoads(const VmRef* method);
