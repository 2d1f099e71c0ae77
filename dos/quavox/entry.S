// The resident driver's entry point E and its two interrupt stubs: only
// registers, segments and stacks here; the C++ in resident.cpp decides.
// QUAVOX.COM is one segment: CS is the segment of its data too.
#include "dos/quavox/stub_frame.inc"
    .code16
    .section .text.quavox_resident, "ax"

// E, behind vector 65h. A client finds the signature, the six values and
// the status block after the first two bytes; the core lays them out at
// load. The short jump lands on the handler at E + 46.
    .globl quavox_entry
quavox_entry:
    .byte 0xEB, 0x2C
    .skip 44
call_stub:
    // Interrupts off for the whole call, so that the timer's stub never
    // runs inside this one: INT 65h turns them off, but a client may reach
    // the vector by PUSHF and a far call, as a chained handler does. IRET
    // gives the caller its own flags back.
    cli
    STUB_ENTER call_saved_ss, call_saved_esp, call_stack_top
    movw call_saved_ss, %fs         // the caller's registers, from its stack
    movl call_saved_esp, %ebx
    movzwl %fs:28(%bx), %eax        // dx (gs 0, fs 2, es 4, ds 6, edi 8 .. ebx 24, edx 28, ecx 32, eax 36)
    pushl %eax
    movzwl %fs:24(%bx), %eax        // bx
    pushl %eax
    movzwl %fs:36(%bx), %eax        // ax
    pushl %eax
    calll quavox_on_call
    addl $12, %esp
    testl %eax, %eax                // trace lines to write now (trace_entry.S)
    jnz quavox_call_write
    .globl call_return
call_return:
    STUB_LEAVE call_saved_ss, call_saved_esp
    iret

// Interrupt 1Ch, the BIOS's call at every timer tick (18.2 a second):
// time passes for the voices, then the handler that was there before runs.
// Interrupts off while it runs, as a BIOS may call it with them on, and
// the sound card's handler must not run inside it.
    .globl quavox_tick
quavox_tick:
    pushf
    cli
    STUB_ENTER tick_saved_ss, tick_saved_esp, tick_stack_top
    calll quavox_on_tick
    STUB_LEAVE tick_saved_ss, tick_saved_esp
    popf
    ljmp *%cs:quavox_previous_tick

    .p2align 2
    .globl quavox_previous_tick
quavox_previous_tick:
    .long 0                         // offset word, then segment word
    .globl quavox_previous_call
quavox_previous_call:
    .long 0
    .globl call_saved_esp, call_saved_ss
call_saved_esp:
    .long 0
call_saved_ss:
    .word 0
tick_saved_ss:
    .word 0
tick_saved_esp:
    .long 0

// Two short stacks of the driver's own, one per handler.
    .p2align 2
    .skip 512
call_stack_top:
    .skip 512
tick_stack_top:
