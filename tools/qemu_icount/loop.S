@ The instruction counter's check program: no C library, loops 1000 times
@ per command-line word (argc, the program's name included), then exits.
@ Its labels bound the counter's check ranges: three instructions before
@ loop, two in it, three from done to end.
        .text
        .arm
        .global _start
_start:
        ldr     r0, [sp]                @ argc
        mov     r2, #1000
        mul     r1, r0, r2
loop:
        subs    r1, r1, #1
        bne     loop
done:
        mov     r0, #0
        mov     r7, #1                  @ exit
        svc     #0
end:
        .section .note.GNU-stack,"",%progbits
