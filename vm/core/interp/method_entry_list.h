// The method entry kinds, in table order: the one list that the entry
// records (method_entries.S) and the C++ side (method_entries.h) are built
// from. Preprocessor definitions only, so the assembler can read it.
//
// X(symbol, kind): the entry point's symbol and the kind's C++ name.
#pragma once

#define VS_METHOD_ENTRIES(X)                                          \
  X(vsInterpreter_entryGeneral, General)                              \
  X(vsInterpreter_entryNoExtraLocals, NoExtraLocals)                  \
  X(vsInterpreter_entryExtraLocals1, ExtraLocals1)                    \
  X(vsInterpreter_entryExtraLocals2, ExtraLocals2)                    \
  X(vsInterpreter_entryExtraLocals3, ExtraLocals3)                    \
  X(vsInterpreter_entryExtraLocals4, ExtraLocals4)                    \
  X(vsInterpreter_accessorByte, AccessorByte)                         \
  X(vsInterpreter_accessorShort, AccessorShort)                       \
  X(vsInterpreter_accessorChar, AccessorChar)                         \
  X(vsInterpreter_accessorWord, AccessorWord)                         \
  X(vsInterpreter_accessorLong, AccessorLong)                         \
  X(vsInterpreter_intrinsicMathSin, IntrinsicMathSin)                 \
  X(vsInterpreter_intrinsicMathCos, IntrinsicMathCos)                 \
  X(vsInterpreter_intrinsicMathTan, IntrinsicMathTan)                 \
  X(vsInterpreter_intrinsicMathSqrt, IntrinsicMathSqrt)               \
  X(vsInterpreter_intrinsicMathCeil, IntrinsicMathCeil)               \
  X(vsInterpreter_intrinsicMathFloor, IntrinsicMathFloor)             \
  X(vsInterpreter_intrinsicBitsDoubleToLongBits, IntrinsicBitsDoubleToLongBits) \
  X(vsInterpreter_intrinsicBitsLongBitsToDouble, IntrinsicBitsLongBitsToDouble) \
  X(vsInterpreter_intrinsicBitsFloatToIntBits, IntrinsicBitsFloatToIntBits)     \
  X(vsInterpreter_intrinsicBitsIntBitsToFloat, IntrinsicBitsIntBitsToFloat)     \
  X(vsInterpreter_intrinsicIndexOf, IntrinsicIndexOf)                 \
  X(vsInterpreter_intrinsicCompareTo, IntrinsicCompareTo)             \
  X(vsInterpreter_intrinsicArraycopy, IntrinsicArraycopy)             \
  X(vsInterpreter_entryNativeDirectVoid, NativeDirectVoid)            \
  X(vsInterpreter_entryNativeDirectWord, NativeDirectWord)            \
  X(vsInterpreter_entryNativeDirectReference, NativeDirectReference)

// A record: trap filler, then the entry point at byte 20. An entry word
// holds the entry address - 20, that is, the record's first byte. 48 bytes
// hold the longest ARM accessor behind the entry point.
#define VS_METHOD_ENTRY_RECORD_BYTES 48
#define VS_METHOD_ENTRY_TRAP_BYTES 20

// The stub area (a separate table): a lead of 20 trap bytes, then the 20
// counting stubs, the final stub and the compile-on-call stub, each 20 trap
// bytes whose first byte is its entry point. So stub k's entry word (its
// address - 20) is the address of stub k - 1.
#define VS_METHOD_COUNTING_STUBS 20
#define VS_METHOD_STUB_BYTES 20
#define VS_METHOD_STUB_COUNT (VS_METHOD_COUNTING_STUBS + 2)

// The words the ARM entries and stubs reach (checked against the C++
// layouts in method_entries.h): in the VM globals block (base r5) the
// yield word, the final stub's method and answer, and the word through
// which every interpreted entry goes on into the interpreter; in a method
// record its entry-word pointer and the field offset of an accessor.
#define VS_GLOBALS_YIELD_WORD 1028
#define VS_GLOBALS_INTERPRETER_BRIDGE 1140
#define VS_GLOBALS_STUB_DECISION_METHOD 1176
#define VS_GLOBALS_STUB_DECISION_RESULT 1180
#define VS_METHOD_ENTRY_WORD 20
#define VS_METHOD_ACCESSOR_OFFSET 30
