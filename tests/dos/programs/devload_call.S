// devload_call(routine, request): a far call to a device driver's strategy
// or interrupt routine (segment in the high word) with the request's
// address (segment in the high word) in ES:BX, as DOS makes it. The
// routines may change any register; all are put back.
    .code16
    .section .text.devload_call, "ax"
    .globl devload_call
devload_call:
    pushal
    push %ds
    push %es
    push %fs
    push %gs
    movl 44(%esp), %eax             // past the return address, 32 bytes of registers, 8 of segments
    movl %eax, devload_target
    movl 48(%esp), %ebx
    movl %ebx, %edx
    shrl $16, %edx
    movw %dx, %es
    lcallw *devload_target
    pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
    retl

    .section .data.devload_call, "aw"
    .p2align 2
devload_target:
    .long 0
