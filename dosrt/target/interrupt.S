// Software interrupts with a register record. One entry per vector the
// machine layer calls: the number is part of the int instruction.
//
// void dosrt_int<NN>(IntRegs* regs): loads ax bx cx dx si di bp ds es from
// the record, raises the interrupt, and stores the registers and flags
// back. Layout of the record, in 16-bit words: ax bx cx dx si di bp ds es
// flags. 32-bit calling convention (calll); ebx esi edi ebp, ds and es are
// kept for the caller.
    .code16
    .text

.macro INTERRUPT_CALL number
    .section .text.dosrt_int\number, "ax"
    .globl dosrt_int\number
dosrt_int\number:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    push %ds
    push %es
    movl 24(%esp), %ebx          // the record (return address, 4 longs, 2 words)
    push %bx
    movw 16(%bx), %es
    movw 0(%bx), %ax
    movw 4(%bx), %cx
    movw 6(%bx), %dx
    movw 8(%bx), %si
    movw 10(%bx), %di
    movw 12(%bx), %bp
    pushw 14(%bx)
    movw 2(%bx), %bx
    pop %ds
    int $0x\number
    pushf
    push %ds
    push %bx
    push %ss                     // the stack is in our data segment
    pop %ds
    movw %sp, %bx
    movw 6(%bx), %bx             // the record again
    movw %ax, 0(%bx)
    movw %cx, 4(%bx)
    movw %dx, 6(%bx)
    movw %si, 8(%bx)
    movw %di, 10(%bx)
    movw %bp, 12(%bx)
    movw %es, 16(%bx)
    popw 2(%bx)
    popw 14(%bx)
    popw 18(%bx)
    add $2, %sp
    pop %es
    pop %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
.endm

    INTERRUPT_CALL 10
    INTERRUPT_CALL 16
    INTERRUPT_CALL 21
    INTERRUPT_CALL 65
