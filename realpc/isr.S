// Interrupt service routines for C++ handlers. Everything with a decision in it is C++
// (realpc_isr_dispatch); here only registers, segments and stacks.
    .code16

// Slot n's routine. Entered from any code, with any DS and any stack (a
// critical error comes on DOS's own stack), so it:
//   saves every register (32-bit halves included: it may interrupt C++),
//   switches to the service stack in the data segment (C++ needs SS = DS),
//   builds the register record there (ax bx cx dx si di bp ds es flags),
//   calls realpc_isr_dispatch(n, &record),
//   writes the record back into the saved registers and the flags into the
//   iret frame, and returns with iret (for 24h, AL is then the answer), or
//   by RETF with the carry set when the handler passed on such an answer.
// Entries nest: a handler that passes a call on to DOS may be entered again
// before it returns (DOS's EXEC runs a whole program inside the call), so
// call_handler moves the start of the service stack below what the outer
// entry uses (memory.cpp).
// The interrupted stack and registers again, from the service stack.
.macro RESTORE_INTERRUPTED
    pop %dx
    pop %cx
    movw %cx, %ss
    movw %dx, %sp
    pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
.endm

.macro SERVICE_ROUTINE n
    .section .text.realpc_isr_\n, "ax"
    .globl realpc_isr_\n
realpc_isr_\n:
    pushal                          // eax ecx edx ebx esp ebp esi edi: 32 bytes
    push %ds
    push %es
    push %fs
    push %gs
    movw %cs:dosrt_data_segment, %ax
    movw %ax, %ds
    movw %sp, %bp                   // gs 0, fs 2, es 4, ds 6, edi 8, esi 12, ebp 16,
                                    // esp 20, ebx 24, edx 28, ecx 32, eax 36, ip 40, cs 42, flags 44
    movw %ss, %cx
    movw %ax, %ss
    movl realpc_isr_top, %esp       // right after the SS load: no interrupt between
    movw %cx, %es                   // the interrupted stack, from here on
    push %cx
    push %bp
    pushw %es:44(%bp)               // the record, from its last word down
    pushw %es:4(%bp)
    pushw %es:6(%bp)
    pushw %es:16(%bp)
    pushw %es:8(%bp)
    pushw %es:12(%bp)
    pushw %es:28(%bp)
    pushw %es:32(%bp)
    pushw %es:24(%bp)
    pushw %es:36(%bp)
    movw %ds, %ax
    movw %ax, %es
    cld
    incw realpc_isr_depth
    movzwl %sp, %eax
    pushl %eax
    pushl $\n
    calll realpc_isr_dispatch
    addl $8, %esp
    decw realpc_isr_depth
    movw %sp, %si
    movw 22(%si), %es               // the interrupted stack again
    movw 20(%si), %bp
    popw %es:36(%bp)
    popw %es:24(%bp)
    popw %es:32(%bp)
    popw %es:28(%bp)
    popw %es:12(%bp)
    popw %es:8(%bp)
    popw %es:16(%bp)
    popw %es:6(%bp)
    popw %es:4(%bp)
    popw %es:44(%bp)
    // A handler that chained to one returning by RETF with the carry set
    // (a Ctrl-C handler asking DOS to end the program) answers the same way.
    cmpw $0, realpc_isr_far_answer
    jne 1f
    RESTORE_INTERRUPTED
    iret
1:
    movw $0, realpc_isr_far_answer
    RESTORE_INTERRUPTED
    stc
    lret                            // the flags word stays, as after RETF
.endm

    .section .data.realpc_isr, "aw"
    .p2align 2
    .globl realpc_isr_top
realpc_isr_top:
    .long realpc_isr_stack_top      // where the next entry's stack begins
    .globl realpc_isr_depth
realpc_isr_depth:
    .word 0                         // entries not yet returned
    .globl realpc_isr_far_answer
realpc_isr_far_answer:
    .word 0                         // nonzero: the running entry returns by RETF, carry set
    .section .bss.realpc_isr, "aw", @nobits
    .p2align 2
realpc_isr_stack:
    .skip 2048
realpc_isr_stack_top:

    SERVICE_ROUTINE 0
    SERVICE_ROUTINE 1
    SERVICE_ROUTINE 2
    SERVICE_ROUTINE 3
