// The method entry records (see method_entries.h): one read-only record per
// entry kind, each trap instructions up to the entry point at byte 20 and
// trap instructions after it, so that a jump through an entry word that was
// never set, or into an entry whose code is not there, stops at once. A
// second area holds the stubs of the counting ladder. On x86-64 both are
// traps only: the interpreter does the stubs' work itself.
//
// On ARM, for callers in compiled code (r0 = the method, r5 = the VM
// globals base, r6 = the operand-stack pointer, lr = the return), byte 16
// of every record is MOV r0, r0 (the never-compile entry, then the body
// entry); the interpreted kinds' entry points and every stub go on through
// the interpreter bridge word of the globals ([r5, #1140]); the accessors
// pop the receiver, load the field at the offset the method keeps in its
// max-locals half-word into r0 (r0:r1 for two words), set r2 to the word
// count and return; a null receiver stays and goes on into the
// interpreter, which raises NullPointerException. The intrinsics and the
// native-direct entries go on into the interpreter as well. A counting stub stores its own address into the
// method's entry word (so the method's entry becomes the next stub); the
// final stub passes the method to the policy's decision and requests a
// yield point on a yes; the compile-on-call stub requests one at once.
// r0, r5, r6, r11, sp and lr reach the bridge as the caller had them.

#include "vm/core/interp/method_entry_list.h"

#if defined(__x86_64__)
#define VS_FUNCTION_TYPE @function
.macro VS_TRAPS bytes
        .fill \bytes, 1, 0xcc
.endm
#elif defined(__arm__)
#define VS_FUNCTION_TYPE %function
        .syntax unified
        .arm
.macro VS_TRAPS bytes
        .rept \bytes / 4
        .inst 0xe7f000f0
        .endr
.endm
#else
#error "method entry records exist for x86-64 and ARM only"
#endif

#if defined(__x86_64__)

.macro VS_ENTRY_RECORD symbol
        VS_TRAPS VS_METHOD_ENTRY_TRAP_BYTES
        .globl \symbol
        .type \symbol, VS_FUNCTION_TYPE
\symbol\():
        VS_TRAPS (VS_METHOD_ENTRY_RECORD_BYTES - VS_METHOD_ENTRY_TRAP_BYTES)
        .size \symbol, . - \symbol
.endm

#define VS_EMIT_RECORD(symbol, kind) VS_ENTRY_RECORD symbol ;

        .text
        .p2align 5
        .globl vsMethodEntries
vsMethodEntries:
        VS_METHOD_ENTRIES(VS_EMIT_RECORD)

        .p2align 5
        .globl vsMethodStubs
vsMethodStubs:
        VS_TRAPS VS_METHOD_STUB_BYTES
        .rept VS_METHOD_STUB_COUNT
        VS_TRAPS VS_METHOD_STUB_BYTES
        .endr

#else

// The head of a record: traps, then MOV r0, r0 at byte 16 (the
// never-compile entry); the entry point's symbol at byte 20.
.macro VS_RECORD_HEAD symbol
        VS_TRAPS (VS_METHOD_ENTRY_TRAP_BYTES - 4)
        mov     r0, r0
        .globl \symbol
        .type \symbol, VS_FUNCTION_TYPE
\symbol\():
.endm

// The rest of a record after `used` bytes of code behind the entry point.
.macro VS_RECORD_TAIL symbol, used
        VS_TRAPS (VS_METHOD_ENTRY_RECORD_BYTES - VS_METHOD_ENTRY_TRAP_BYTES - \used)
        .size \symbol, . - \symbol
.endm

// An interpreted kind: on into the interpreter.
.macro VS_INTERPRETED symbol
        VS_RECORD_HEAD \symbol
        ldr     pc, [r5, #VS_GLOBALS_INTERPRETER_BRIDGE]
        VS_RECORD_TAIL \symbol, 4
.endm

// An accessor: the receiver popped, the field's offset from the method.
.macro VS_ACCESSOR symbol, load
        VS_RECORD_HEAD \symbol
        ldr     r12, [r6], #4
        cmp     r12, #0
        beq     vsMethodAccessorNull
        ldrh    r1, [r0, #VS_METHOD_ACCESSOR_OFFSET]
        \load   r0, [r12, r1]
        mov     r2, #1
        bx      lr
        VS_RECORD_TAIL \symbol, 28
.endm

        .text
        .p2align 5
        .globl vsMethodEntries
vsMethodEntries:
        VS_INTERPRETED vsInterpreter_entryGeneral
        VS_INTERPRETED vsInterpreter_entryNoExtraLocals
        VS_INTERPRETED vsInterpreter_entryExtraLocals1
        VS_INTERPRETED vsInterpreter_entryExtraLocals2
        VS_INTERPRETED vsInterpreter_entryExtraLocals3
        VS_INTERPRETED vsInterpreter_entryExtraLocals4
        VS_ACCESSOR vsInterpreter_accessorByte, ldrsb
        VS_ACCESSOR vsInterpreter_accessorShort, ldrsh
        VS_ACCESSOR vsInterpreter_accessorChar, ldrh
        VS_ACCESSOR vsInterpreter_accessorWord, ldr
        VS_RECORD_HEAD vsInterpreter_accessorLong
        ldr     r12, [r6], #4
        cmp     r12, #0
        beq     vsMethodAccessorNull
        ldrh    r1, [r0, #VS_METHOD_ACCESSOR_OFFSET]
        add     r12, r12, r1
        b       vsMethodAccessorLongTail
        VS_RECORD_TAIL vsInterpreter_accessorLong, 24
        VS_INTERPRETED vsInterpreter_intrinsicMathSin
        VS_INTERPRETED vsInterpreter_intrinsicMathCos
        VS_INTERPRETED vsInterpreter_intrinsicMathTan
        VS_INTERPRETED vsInterpreter_intrinsicMathSqrt
        VS_INTERPRETED vsInterpreter_intrinsicMathCeil
        VS_INTERPRETED vsInterpreter_intrinsicMathFloor
        VS_INTERPRETED vsInterpreter_intrinsicBitsDoubleToLongBits
        VS_INTERPRETED vsInterpreter_intrinsicBitsLongBitsToDouble
        VS_INTERPRETED vsInterpreter_intrinsicBitsFloatToIntBits
        VS_INTERPRETED vsInterpreter_intrinsicBitsIntBitsToFloat
        VS_INTERPRETED vsInterpreter_intrinsicIndexOf
        VS_INTERPRETED vsInterpreter_intrinsicCompareTo
        VS_INTERPRETED vsInterpreter_intrinsicArraycopy
        VS_INTERPRETED vsInterpreter_entryNativeDirectVoid
        VS_INTERPRETED vsInterpreter_entryNativeDirectWord
        VS_INTERPRETED vsInterpreter_entryNativeDirectReference
vsMethodEntriesEnd:
        .if vsMethodEntriesEnd - vsMethodEntries - VS_METHOD_ENTRY_RECORD_BYTES * 27
        .error "one record per entry kind, in the list's order"
        .endif

        .p2align 5
        .globl vsMethodStubs
vsMethodStubs:
        VS_TRAPS VS_METHOD_STUB_BYTES
        // Counting stubs 1 .. 20: the method's entry word becomes this
        // stub's address (the next stub's entry word).
        .rept VS_METHOD_COUNTING_STUBS
        ldr     r12, [r0, #VS_METHOD_ENTRY_WORD]
        sub     r1, pc, #12
        str     r1, [r12]
        ldr     pc, [r5, #VS_GLOBALS_INTERPRETER_BRIDGE]
        VS_TRAPS 4
        .endr
        // The final stub.
        b       vsMethodStubFinalBody
        VS_TRAPS (VS_METHOD_STUB_BYTES - 4)
        // The compile-on-call stub: a yield point at once.
        ldr     r1, [r5, #VS_GLOBALS_YIELD_WORD]
        orr     r1, r1, #1
        str     r1, [r5, #VS_GLOBALS_YIELD_WORD]
        ldr     pc, [r5, #VS_GLOBALS_INTERPRETER_BRIDGE]
        VS_TRAPS 4
vsMethodStubsEnd:
        .if vsMethodStubsEnd - vsMethodStubs - VS_METHOD_STUB_BYTES * (VS_METHOD_STUB_COUNT + 1)
        .error "the lead and one stub each"
        .endif

// The final stub's work: an AAPCS call of the decision (sp stays 8-byte
// aligned; r0 and lr saved around it), bit 0 of the yield word on a yes.
        .type vsMethodStubFinalBody, %function
vsMethodStubFinalBody:
        str     r0, [r5, #VS_GLOBALS_STUB_DECISION_METHOD]
        push    {r0, lr}
        bl      jitPolicy_stubDecision
        pop     {r0, lr}
        ldr     r1, [r5, #VS_GLOBALS_STUB_DECISION_RESULT]
        cmp     r1, #0
        ldrne   r1, [r5, #VS_GLOBALS_YIELD_WORD]
        orrne   r1, r1, #1
        strne   r1, [r5, #VS_GLOBALS_YIELD_WORD]
        ldr     pc, [r5, #VS_GLOBALS_INTERPRETER_BRIDGE]
        .size vsMethodStubFinalBody, . - vsMethodStubFinalBody

// The accessors' common paths: a null receiver pushed back for the
// interpreter, and the two words of a long field.
        .globl vsMethodAccessorNull
        .type vsMethodAccessorNull, %function
vsMethodAccessorNull:
        sub     r6, r6, #4
        ldr     pc, [r5, #VS_GLOBALS_INTERPRETER_BRIDGE]
        .size vsMethodAccessorNull, . - vsMethodAccessorNull
        .globl vsMethodAccessorLongTail
        .type vsMethodAccessorLongTail, %function
vsMethodAccessorLongTail:
        ldr     r0, [r12]
        ldr     r1, [r12, #4]
        mov     r2, #2
        bx      lr
        .size vsMethodAccessorLongTail, . - vsMethodAccessorLongTail

#endif

        .section .note.GNU-stack,"",%progbits
