// The ARM layer between compiled code and the interpreter loop (see
// compiled_calls.h). Compiled code runs only inside one call of
// vsCompiled_run, which saves r4-r11 and lr (sp stays 8-byte aligned;
// compiled code never touches it), loads r5 = the VM globals and r0-r2, r6,
// r11 and lr from the state record and jumps. Each way out stores what the
// loop needs into the state record and returns from that call:
//
//   bridge (globals 1140)  a call of an interpreted entry: the transition
//                          {r11, lr} below r6, word 23 names it, r0 the
//                          callee
//   token return           a compiled method returned to one of the
//                          interpreter's tokens: r0, r1, r2 (result words),
//                          r6, r11 and lr (the token)
//   glue exit              a glue call found an exception or calls pending,
//                          another thread due or its frame deoptimised: its
//                          transition stays, word 23 names it
//
// Glue calls (globals 1184-1224) push the transition {r11, lr} below r6,
// store its address as the thread's saved locals and word 23 (r11 as its
// saved frame pointer), call r3 (or their own routine) with r0 = r5 + 1024
// (the thread slot), keep the result in the thread's result words and go
// on from the transition (r6, r11 and lr reloaded: stack and code may have
// moved) unless vsCompiled_afterGlue says otherwise. The monitor glues
// first try a leaf routine that takes or frees a lock which needs no
// queueing, exception or allocation, and return straight to the site when
// it could.
//
// On x86-64 no compiled code runs: the native-call adapters are traps (the
// compiler still names them in code it only lists).

#include "vm/core/interp/compiled_layout.h"

#if defined(__x86_64__)

        .text
        .p2align 4
        .irp name, Int, Float, Long, Double, Object, Void
        .globl vsCompiled_nativeCall\name
        .type vsCompiled_nativeCall\name, @function
vsCompiled_nativeCall\name\():
        .fill 8, 1, 0xcc
        .endr

#elif defined(__arm__)

        .syntax unified
        .arm
        .text
        .p2align 2

// vsCompiled_run(CompiledState* state)
        .globl vsCompiled_run
        .type vsCompiled_run, %function
vsCompiled_run:
        push    {r4-r11, lr}
        sub     sp, sp, #4
        str     sp, [r0, #VS_STATE_NATIVE_SP]
        mov     r12, r0
        ldr     r5, =vsVmGlobals
        ldr     r0, [r12, #VS_STATE_R0]
        ldr     r1, [r12, #VS_STATE_R1]
        ldr     r2, [r12, #VS_STATE_R2]
        ldr     r6, [r12, #VS_STATE_R6]
        ldr     r11, [r12, #VS_STATE_R11]
        ldr     lr, [r12, #VS_STATE_LR]
        ldr     pc, [r12, #VS_STATE_TARGET]
        .ltorg
        .size vsCompiled_run, . - vsCompiled_run

// Leaves the run: r3 the exit kind, r12 the state record.
        .type leaveRun, %function
leaveRun:
        str     r3, [r12, #VS_STATE_EXIT]
        ldr     sp, [r12, #VS_STATE_NATIVE_SP]
        add     sp, sp, #4
        pop     {r4-r11, pc}
        .size leaveRun, . - leaveRun

// The transition {r11, lr} below r6, named by the thread's saved words and
// word 23 (r12: the thread record).
.macro PUSH_TRANSITION
        str     lr, [r6, #-4]!
        str     r11, [r6, #-4]!
        ldr     r12, [r5, #VS_GLOBALS_CURRENT_THREAD]
        str     r6, [r12, #VS_THREAD_SAVED_LOCALS]
        str     r11, [r12, #VS_THREAD_SAVED_FRAME_POINTER]
        str     r6, [r12, #VS_THREAD_COMPILED_TRANSITION]
.endm

// The interpreter bridge: r0 the callee.
        .globl vsCompiled_bridge
        .type vsCompiled_bridge, %function
vsCompiled_bridge:
        PUSH_TRANSITION
        ldr     r12, =vsCompiledState
        str     r0, [r12, #VS_STATE_R0]
        mov     r3, #VS_EXIT_BRIDGE
        b       leaveRun
        .ltorg
        .size vsCompiled_bridge, . - vsCompiled_bridge

// The return point of every interpreter token (lr = the token).
        .globl vsCompiled_tokenReturn
        .type vsCompiled_tokenReturn, %function
vsCompiled_tokenReturn:
        ldr     r12, =vsCompiledState
        str     r0, [r12, #VS_STATE_R0]
        str     r1, [r12, #VS_STATE_R1]
        str     r2, [r12, #VS_STATE_R2]
        str     r6, [r12, #VS_STATE_R6]
        str     r11, [r12, #VS_STATE_R11]
        str     lr, [r12, #VS_STATE_LR]
        mov     r3, #VS_EXIT_RETURN
        b       leaveRun
        .ltorg
        .size vsCompiled_tokenReturn, . - vsCompiled_tokenReturn

// The interpreter's return tokens: each a return point preceded by the 0
// word that the walker reads before a continuation.
        .globl vsInterpreter_tokens
        .type vsInterpreter_tokens, %object
        .p2align 3
vsInterpreter_tokens:
        .rept 8
        .word   0
        b       vsCompiled_tokenReturn
        .endr
        .size vsInterpreter_tokens, . - vsInterpreter_tokens

// Glue calls. r4 (kept by the C routines) carries the result kind.
        .globl vsCompiled_glueCall
        .type vsCompiled_glueCall, %function
vsCompiled_glueCall:
        PUSH_TRANSITION
        mov     r4, #VS_GLUE_WORDS
        b       glueRoutine
        .size vsCompiled_glueCall, . - vsCompiled_glueCall

        .globl vsCompiled_glueObjectCall
        .type vsCompiled_glueObjectCall, %function
vsCompiled_glueObjectCall:
        PUSH_TRANSITION
        mov     r4, #VS_GLUE_OBJECT
        b       glueRoutine
        .size vsCompiled_glueObjectCall, . - vsCompiled_glueObjectCall

// A monitor glue's fast path: the leaf routine with r0 = r11 and r1 = r0
// returns straight to the site when it answers 1 (the glue may clobber
// r0-r4, r12 and lr); otherwise the object is back in r0 for the full
// routine, behind a transition.
.macro TRY_LOCK routine
        push    {r0, lr}
        mov     r1, r0
        mov     r0, r11
        bl      \routine
        cmp     r0, #0
        pop     {r0, lr}
        bxne    lr
.endm

// Monitor enter of a synchronized method (r0 the object): the method's
// lock record below the frame words, as the interpreter's entry lays it,
// then vsCompiled_monitorEnter.
        .globl vsCompiled_glueMonitorEnter
        .type vsCompiled_glueMonitorEnter, %function
vsCompiled_glueMonitorEnter:
        sub     r6, r6, #28
        str     r6, [r11, #-20]
        TRY_LOCK vsCompiled_tryMonitorEnter
        PUSH_TRANSITION
        mov     r1, r0
        ldr     r3, =vsCompiled_monitorEnter
        mov     r4, #VS_GLUE_WORDS
        b       glueRoutine
        .ltorg
        .size vsCompiled_glueMonitorEnter, . - vsCompiled_glueMonitorEnter

        .globl vsCompiled_glueMonitorExit
        .type vsCompiled_glueMonitorExit, %function
vsCompiled_glueMonitorExit:
        TRY_LOCK vsCompiled_tryMonitorExit
        PUSH_TRANSITION
        ldr     r3, =vsCompiled_monitorExit
        mov     r4, #VS_GLUE_WORDS
        b       glueRoutine
        .ltorg
        .size vsCompiled_glueMonitorExit, . - vsCompiled_glueMonitorExit

// Glue words with their own routines: the arguments in r0 and r1 move up
// one register for the thread slot.
.macro GLUE_ROUTINE name, routine, kind, try
        .globl vsCompiled_glue\name
        .type vsCompiled_glue\name, %function
vsCompiled_glue\name\():
.ifnb \try
        TRY_LOCK \try
.endif
        PUSH_TRANSITION
        mov     r2, r1
        mov     r1, r0
        ldr     r3, =\routine
        mov     r4, #\kind
        b       glueRoutine
        .ltorg
        .size vsCompiled_glue\name, . - vsCompiled_glue\name
.endm
        // r0 the class
        GLUE_ROUTINE NewInstance, vsCompiled_newInstance, VS_GLUE_OBJECT
        // r0 the array class, r1 the length (r2, the size, is not used)
        GLUE_ROUTINE NewObjectArray, vsCompiled_newObjectArray, VS_GLUE_OBJECT
        GLUE_ROUTINE NewArray, vsCompiled_newArray, VS_GLUE_OBJECT
        // r0 the object; the fast path first
        GLUE_ROUTINE LockObject, vsCompiled_lockObject, VS_GLUE_WORDS, vsCompiled_tryLockObject
        GLUE_ROUTINE UnlockObject, vsCompiled_unlockObject, VS_GLUE_WORDS, vsCompiled_tryUnlockObject
// Division, r0 by r1: the remainder comes back in r0, the quotient in r1.
// Only a zero divisor needs the loop (it raises ArithmeticException), so
// every other division returns straight to the site, as a leaf call: the
// registers the glue may clobber are r0-r4, r12 and lr. A divisor of -1
// negates (MIN_VALUE stays MIN_VALUE, remainder 0), which the library
// division does not promise.
        .globl vsCompiled_glueDivide
        .type vsCompiled_glueDivide, %function
vsCompiled_glueDivide:
        cmp     r1, #0
        beq     1f
        cmn     r1, #1
        rsbeq   r1, r0, #0
        moveq   r0, #0
        bxeq    lr
        push    {r4, lr}
        bl      __aeabi_idivmod
        mov     r2, r0
        mov     r0, r1
        mov     r1, r2
        pop     {r4, pc}
1:      PUSH_TRANSITION
        ldr     r3, =vsCompiled_divideByZero
        mov     r4, #VS_GLUE_WORDS
        b       glueRoutine
        .ltorg
        .size vsCompiled_glueDivide, . - vsCompiled_glueDivide

// The hand-over of a throw: the exception in r1 becomes pending and the
// loop unwinds.
        .globl vsCompiled_glueThrow
        .type vsCompiled_glueThrow, %function
vsCompiled_glueThrow:
        PUSH_TRANSITION
        str     r1, [r5, #VS_GLOBALS_PENDING_EXCEPTION]
        ldr     r12, =vsCompiledState
        mov     r3, #VS_EXIT_GLUE
        b       leaveRun
        .ltorg
        .size vsCompiled_glueThrow, . - vsCompiled_glueThrow

// r3 the routine, r4 the result kind, the transition pushed. When nothing
// is pending, no other thread is due and the continuation is still
// compiled (vsCompiled_afterGlue's tests), the glue goes on at once with
// the routine's r0 and r1 (r2 the object result or 0). Otherwise the
// results go to the thread's words and vsCompiled_afterGlue decides; going
// on, they come back from there: an object from word 17 (0 unless the
// result is a non-null object), else word 19, and word 20.
        .type glueRoutine, %function
glueRoutine:
        add     r0, r5, #VS_GLOBALS_CURRENT_THREAD
        blx     r3
        ldr     r2, [r5, #VS_GLOBALS_PENDING_EXCEPTION]
        ldr     r12, [r5, #VS_GLOBALS_CURRENT_THREAD]
        cmp     r2, #0
        ldreq   r2, [r12, #VS_THREAD_PENDING_CALLS]
        cmpeq   r2, #0
        bne     2f
        ldr     r3, =vsPersistentRoots
        ldr     r3, [r3, #VS_ROOT_NEXT_THREAD]
        cmp     r3, r12
        bne     2f
        ldr     r3, [r12, #VS_THREAD_COMPILED_TRANSITION]
        ldr     r2, [r3, #4]
        ldr     r2, [r2, #-4]
        cmp     r2, #0
        beq     2f
        mov     r6, r3
        mov     r3, #0
        str     r3, [r12, #VS_THREAD_COMPILED_TRANSITION]
        cmp     r4, #VS_GLUE_OBJECT
        moveq   r2, r0
        movne   r2, #0
        ldr     r11, [r6], #4
        ldr     lr, [r6], #4
        bx      lr
2:      mov     r2, r4
        bl      vsCompiled_afterGlue
        cmp     r0, #0
        beq     1f
        // Go on from the transition, with the result.
        ldr     r12, [r5, #VS_GLOBALS_CURRENT_THREAD]
        ldr     r6, [r12, #VS_THREAD_COMPILED_TRANSITION]
        mov     r3, #0
        str     r3, [r12, #VS_THREAD_COMPILED_TRANSITION]
        ldr     r0, [r12, #VS_THREAD_RESULT_LOW]
        ldr     r1, [r12, #VS_THREAD_RESULT_HIGH]
        ldr     r2, [r12, #VS_THREAD_REFERENCE_RESULT]
        cmp     r2, #0
        movne   r0, r2
        strne   r3, [r12, #VS_THREAD_REFERENCE_RESULT]
        ldr     r11, [r6], #4
        ldr     lr, [r6], #4
        bx      lr
1:      ldr     r12, =vsCompiledState
        mov     r3, #VS_EXIT_GLUE
        b       leaveRun
        .ltorg
        .size glueRoutine, . - glueRoutine

// The native-call stubs take the VM globals block: the glue passes the
// thread slot, 1024 bytes further.
.macro NATIVE_ADAPTER name, stub
        .globl vsCompiled_nativeCall\name
        .type vsCompiled_nativeCall\name, %function
vsCompiled_nativeCall\name\():
        sub     r0, r0, #VS_GLOBALS_CURRENT_THREAD
        b       \stub
        .size vsCompiled_nativeCall\name, . - vsCompiled_nativeCall\name
.endm
        NATIVE_ADAPTER Int, vsNativeCall_int
        NATIVE_ADAPTER Float, vsNativeCall_float
        NATIVE_ADAPTER Long, vsNativeCall_long
        NATIVE_ADAPTER Double, vsNativeCall_double
        NATIVE_ADAPTER Object, vsNativeCall_object
        NATIVE_ADAPTER Void, vsNativeCall_void

#else
#error "the compiled-code layer exists for x86-64 and ARM only"
#endif

        .section .note.GNU-stack,"",%progbits
