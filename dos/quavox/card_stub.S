// The sound card's interrupt: registers, segments and a stack of its own;
// the C++ in card.cpp decides. Interrupts stay off throughout, so no
// other handler of the driver runs inside it, nor it inside them.
    .code16
    .section .text.quavox_resident, "ax"

    .globl quavox_card_stub
quavox_card_stub:
    pushal
    push %ds
    push %es
    push %fs
    push %gs
    movw %cs, %ax
    movw %ax, %ds
    movw %ax, %es
    movw %ss, card_saved_ss
    movl %esp, card_saved_esp
    movw %ax, %ss
    movl $card_stack_top, %esp      // right after the SS load: no interrupt between
    cld
    calll quavox_on_card
    movw card_saved_ss, %ss
    movl card_saved_esp, %esp
    pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
    iret

    .p2align 2
card_saved_esp:
    .long 0
card_saved_ss:
    .word 0

// The mixer runs here: 1 KB, twice what the other handlers take.
    .p2align 2
    .skip 1024
card_stack_top:
