@ The test runner of generated code (ARM only): calls code inside a code
@ object, or an entry of the VM, with a register file and gives the
@ registers back.
@
@   void vsTest_callCode(uint32_t* file, uint32_t entry)
@
@   file: r0..r11 (words 0-11), the flags (word 15, NZCV in bits 28-31);
@   the runner writes the sp and lr the code is called with into words 13
@   and 14;
@   entry: the code, which returns through lr. r12, sp and lr are the
@   runner's; the code must leave sp as it found it.
        .text
        .arm
        .align  2
        .global vsTest_callCode
        .type   vsTest_callCode, %function
vsTest_callCode:
        push    {r4-r12, lr}
        push    {r0, r1}
        str     sp, [r0, #52]
        adr     r2, 2f
        str     r2, [r0, #56]
        ldr     r12, [r0, #60]
        msr     cpsr_f, r12
        mov     r12, r1
        ldmia   r0, {r0-r11}
        mov     lr, pc
        mov     pc, r12
2:      ldr     r12, [sp]
        stmia   r12, {r0-r11}
        mrs     r0, cpsr
        str     r0, [r12, #60]
        add     sp, sp, #8
        pop     {r4-r12, pc}
        .size   vsTest_callCode, .-vsTest_callCode

@ The interpreter bridge's stand-in for the entry tests: records r0, r5,
@ r6, r11, sp and lr as they arrive in vsTest_bridgeSeen (words 0-5) and
@ returns to lr.
        .global vsTest_bridgeRecorder
        .type   vsTest_bridgeRecorder, %function
vsTest_bridgeRecorder:
        ldr     r12, 1f
        str     r0, [r12]
        str     r5, [r12, #4]
        str     r6, [r12, #8]
        str     r11, [r12, #12]
        str     sp, [r12, #16]
        str     lr, [r12, #20]
        bx      lr
1:      .word   vsTest_bridgeSeen
        .size   vsTest_bridgeRecorder, .-vsTest_bridgeRecorder

        .bss
        .align  2
        .global vsTest_bridgeSeen
vsTest_bridgeSeen:
        .space  24
        .size   vsTest_bridgeSeen, 24
        .section .note.GNU-stack,"",%progbits
