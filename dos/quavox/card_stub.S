// The sound card's interrupt: registers, segments and a stack of its own;
// the C++ in card.cpp decides. Interrupts stay off throughout, so no
// other handler of the driver runs inside it, nor it inside them.
#include "dos/quavox/stub_frame.inc"
    .code16
    .section .text.quavox_resident, "ax"

    .globl quavox_card_stub
quavox_card_stub:
    STUB_ENTER card_saved_ss, card_saved_esp, card_stack_top
    calll quavox_on_card
    STUB_LEAVE card_saved_ss, card_saved_esp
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
