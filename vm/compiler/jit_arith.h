// The code generator's arithmetic: int, long, float and double binary and
// unary operations, division and remainder, the conversions and the long
// compare that feeds a conditional branch. Every operation first folds
// operands known at compile time (with Java's results for the overflowing
// cases); int and long work is emitted inline, float and double work is a
// leaf call of the VM's soft routines, which also fold constants.
//
// Binary operation codes: 0 add, 1 sub, 2 mul, 3 div, 4 rem, 5 shl, 6 shr,
// 7 ushr, 8 and, 9 or, 10 xor (the bytecodes'), and the compiler's own 11
// min, 12 max, 13 reverse subtract. Unary codes: 0 negate, 1 absolute
// value, 2 is zero (int only).
//
// Int division by a constant d other than 0, ±1 and ±2^k multiplies by a
// reciprocal: with a = |d| and s its highest set bit, m = 2^(32+s) / a + 1
// (or the halved pair (m', s - 1) when it is exact enough), the quotient is
// the high word of x * m shifted right by s, plus 1 for a negative
// product; a negative divisor negates m.
//
// Each operation takes its operands' references and leaves the result's in
// *result; a division by the constant 0 ends the run (next bci -1) and
// leaves *result nowhere.
#pragma once

#include <cstdint>

#include "vm/compiler/jit_context.h"
#include "vm/compiler/jit_values.h"

enum JitBinaryOp : int32_t {
  kJitAdd = 0,
  kJitSub = 1,
  kJitMul = 2,
  kJitDiv = 3,
  kJitRem = 4,
  kJitShl = 5,
  kJitShr = 6,
  kJitUshr = 7,
  kJitAnd = 8,
  kJitOr = 9,
  kJitXor = 10,
  kJitMin = 11,
  kJitMax = 12,
  kJitReverseSub = 13,
};
enum JitUnaryOp : int32_t { kJitNegate = 0, kJitAbs = 1, kJitIsZero = 2 };

// The multiplier of an int division by a constant: multiply is the word
// for SMULL, addDividend whether the dividend is added to (subtract: taken
// from) the high word because m has no signed 32-bit form, shift the ASR
// after it.
struct JitReciprocal {
  uint32_t multiply;
  bool addDividend;
  bool subtractDividend;
  uint32_t shift;
};
// For |divisor| >= 3 and not a power of two; negated for a quotient by a
// negative divisor.
JitReciprocal jitArith_reciprocal(int32_t divisor, bool negate);

void jitCodeGen_binaryInt(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op);
void jitCodeGen_binaryLong(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op);
void jitCodeGen_binaryFloat(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op);
void jitCodeGen_binaryDouble(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t op);
void jitCodeGen_divideInt(JitContext* c, JitValue* result, JitValue* dividend, JitValue* divisor,
                          bool isRemainder);
void jitCodeGen_unary(JitContext* c, JitValue* result, JitValue* operand, int32_t op);
// (from, to) basic types as the conversion bytecodes pair them.
void jitCodeGen_convert(JitContext* c, JitValue* result, JitValue* operand, int32_t from, int32_t to);
// The three-way compare of float or double (kind 4: -1 on an unordered
// pair, 6: 1), an int result.
void jitCodeGen_compareFloat(JitContext* c, JitValue* result, JitValue* left, JitValue* right, int32_t type,
                             int32_t kind);
// lcmp for the conditional branch that follows it (its opcode, ifeq..ifle):
// an int that compares with 0 as the three-way result would.
void jitCodeGen_compareLong(JitContext* c, JitValue* result, JitValue* left, JitValue* right,
                            uint32_t nextOpcode);
