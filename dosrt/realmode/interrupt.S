// Software interrupts and far calls with a register record. One entry per
// vector the runtime calls often (the number is part of the int
// instruction); any other vector is reached by a far call through it.
//
// void dosrt_int<NN>(IntRegs* regs): loads ax bx cx dx si di bp ds es from
// the record, raises the interrupt, and stores the registers and flags
// back. Layout of the record, in 16-bit words: ax bx cx dx si di bp ds es
// flags. 32-bit calling convention (calll); ebx esi edi ebp, ds and es are
// kept for the caller.
    .code16
    .text

// CF PF AF ZF SF OF: what a handler answers in.
    .set k_status_flags, 0x08D5

// number: the vector for int, or far for pushf and a far call.
.macro REGISTER_CALL name, number
    .section .text.\name, "ax"
    .globl \name
\name:
    pushl %ebp
    pushl %ebx
    pushl %esi
    pushl %edi
    push %ds
    push %es
    .ifc \number,far
    movl 24(%esp), %eax          // the far address (return address, 4 longs, 2 words)
    movl 28(%esp), %ebx          // the record
    .else
    movl 24(%esp), %ebx          // the record
    .endif
    push %bx
    .ifc \number,far
    // A handler may return by IRET (or RETF 2), or by RETF, which leaves
    // the pushed flags word on the stack. A word of 0 under the call tells
    // them apart (a flags word always has bit 1 set) and then says which it
    // was. It lives on the stack: a call that never returns (a program DOS
    // ends inside it) leaves nothing behind for the calls around it.
    pushw $0
    // The flags as int pushes them for the handler: the record's status
    // flags (a handler chained from an interrupt returns the interrupted
    // code's, not ours), our own interrupt, trap and direction flags.
    pushf
    popw %cx
    andw $~k_status_flags, %cx
    movw 18(%bx), %dx
    andw $k_status_flags, %dx
    orw %dx, %cx
    pushw %cx
    // The call itself, its target too, on the stack: an interrupt whose
    // handler chains through here meanwhile leaves this call alone.
    pushw %cs
    pushw $2f
    pushl %eax                   // offset, then segment above it
    .endif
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
    .ifc \number,far
    lretw                        // into the handler, as pushf and a far call
2:
    pushf                        // the flags it returned with
    push %bp
    movw %sp, %bp                // bp, flags, then 0 after IRET; the word RETF left, then 0
    cmpw $0, 4(%bp)
    je 1f
    pushw 2(%bp)                 // RETF: bp and flags one word up, over the word left
    popw 4(%bp)
    pushw 0(%bp)
    popw 2(%bp)
    movw $1, 6(%bp)
    pop %bp
1:
    pop %bp
    popf
    .else
    int $0x\number
    .endif
    pushf
    push %ds
    push %bx
    push %ss                     // the stack is in our data segment
    pop %ds
    movw %sp, %bx
    .ifc \number,far
    movw 8(%bx), %bx             // the record again, above the word that says how it returned
    .else
    movw 6(%bx), %bx             // the record again
    .endif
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
    .ifc \number,far
    popw %ax                     // 1 after RETF
    movzwl %ax, %eax
    .endif
    add $2, %sp
    pop %es
    pop %ds
    popl %edi
    popl %esi
    popl %ebx
    popl %ebp
    retl
.endm

.macro INTERRUPT_CALL number
    REGISTER_CALL dosrt_int\number, \number
.endm

    INTERRUPT_CALL 10
    INTERRUPT_CALL 16
    INTERRUPT_CALL 21

// int dosrt_call_far(uint32_t address, IntRegs* regs): pushf and a far
// call to address (segment in the high word), as int does through a vector:
// how a handler chains to the one it replaced. Gives 1 when the handler
// returned by RETF (the record's flags, its carry above all, are then the
// ones it returned with), 0 after IRET or RETF 2.
    REGISTER_CALL dosrt_call_far, far
