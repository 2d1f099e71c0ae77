// The trace's stubs: the writer's stack switch for a driver call and for
// a program's end (interrupt 21h), and the Ctrl-C and critical-error
// answers while it writes. Only registers, segments and stacks here;
// trace.cpp decides. All of it lies in the trace room (quavox.ld), which
// stays resident only when the driver traces.
#include "dos/quavox/stub_frame.inc"
    .code16
    .section .text.quavox_trace, "ax"

// From the call stub, on the call's stack, when quavox_trace_wanted said
// yes. A call that comes while DOS writes (from another interrupt) needs
// the call's stack and its saved caller: both move to the writer's stack
// first, and back after.
    .globl quavox_call_write
quavox_call_write:
    movw call_saved_ss, %ax
    movl call_saved_esp, %edx
    movw %cs, %cx
    movw %cx, %ss
    movl $trace_stack_top, %esp
    pushl %edx
    pushw %ax
    calll quavox_trace_write
    cli
    popw %ax
    popl %edx
    movw %ax, call_saved_ss
    movl %edx, call_saved_esp
    jmp call_return

// Interrupt 21h while tracing: functions 00h, 31h and 4Ch end a program,
// and what its calls left in the buffer is written first. Everything
// else goes straight on to DOS.
    .globl quavox_dos_hook
quavox_dos_hook:
    cmpb $0x4C, %ah
    je 1f
    cmpb $0x31, %ah
    je 1f
    testb %ah, %ah
    jne 3f
1:  cmpb $0, %cs:quavox_trace_flushing
    jne 3f
    cli
    STUB_ENTER dos_saved_ss, dos_saved_esp, trace_stack_top
    calll quavox_trace_wanted
    testl %eax, %eax
    jz 2f
    calll quavox_trace_write
2:  cli
    STUB_LEAVE dos_saved_ss, dos_saved_esp
3:  ljmp *%cs:quavox_previous_dos

    .globl quavox_trace_ignore_break
quavox_trace_ignore_break:
    iret

    .globl quavox_trace_fail_error
quavox_trace_fail_error:
    movb $3, %al                    // fail the call: the writer sees the error
    iret

    .p2align 2
    .globl quavox_previous_dos
quavox_previous_dos:
    .long 0
dos_saved_esp:
    .long 0
dos_saved_ss:
    .word 0

// The writer's stack, in the trace room with the buffer (trace.cpp).
    .section .bss.quavox_trace_stack, "aw", @nobits
    .p2align 2
    .skip 512
trace_stack_top:
