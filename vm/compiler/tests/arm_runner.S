@ The test runner of generated code (ARM only): calls code inside a code
@ object with a register file and gives the registers back.
@
@   void vsTest_callCode(uint32_t* file, uint32_t entry)
@
@   file: r0..r11 (words 0-11), the flags (word 15, NZCV in bits 28-31);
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
        ldr     r12, [r0, #60]
        msr     cpsr_f, r12
        mov     r12, r1
        ldmia   r0, {r0-r11}
        mov     lr, pc
        mov     pc, r12
        ldr     r12, [sp]
        stmia   r12, {r0-r11}
        mrs     r0, cpsr
        str     r0, [r12, #60]
        add     sp, sp, #8
        pop     {r4-r12, pc}
        .size   vsTest_callCode, .-vsTest_callCode
        .section .note.GNU-stack,"",%progbits
