// QUAVOX.SYS's device header and its strategy and interrupt routines, at
// the start of the file, where DOS loads a device driver (offset 0). DOS
// calls both routines with a far call: the strategy with the request's
// address in ES:BX, then the interrupt routine to carry it out. The one
// request the driver answers is init (command 0), which runs transient
// C++ (device_main.cpp) on a stack of its own; any other is refused as an
// unknown command.
    .code16
    .section .device_header, "ax"
    .globl quavox_device_header
quavox_device_header:
    .long 0xFFFFFFFF                // the next driver: DOS links it
    .word 0x8000                    // a character device
    .word device_strategy
    .word device_interrupt
    // The device's name hides any file of the same name (with any
    // extension) on every drive: one that no file of the product has.
    // QUAVOX.COM /U knows it by this name (load.h).
    .ascii "QUAVOX$ "

device_strategy:
    movw %bx, %cs:request_offset
    movw %es, %cs:request_segment
    lret

device_interrupt:
    pushf
    pushal
    push %ds
    push %es
    push %fs
    push %gs
    lesw %cs:request_offset, %bx
    cmpb $0, %es:2(%bx)
    jne 1f
    cli
    movw %ss, %cs:init_saved_ss
    movl %esp, %cs:init_saved_esp
    movw %cs, %ax
    movw %ax, %ss
    movl $device_init_stack_top, %esp
    movw %ax, %ds
    movw %ax, %es
    sti
    cld
    movzwl request_segment, %eax
    shll $16, %eax
    movw request_offset, %ax
    pushl %eax
    calll quavox_device_init
    cli
    movw %cs:init_saved_ss, %ss
    movl %cs:init_saved_esp, %esp
    jmp 2f
1:  movw $0x8103, %es:3(%bx)        // error, done: unknown command
2:  pop %gs
    pop %fs
    pop %es
    pop %ds
    popal
    popf
    lret

    .p2align 1
request_offset:
    .word 0
request_segment:
    .word 0
init_saved_ss:
    .word 0
    .p2align 2
init_saved_esp:
    .long 0

// The init request's stack: transient, as all of init.
    .section .bss.device_init_stack, "aw", @nobits
    .p2align 2
    .skip 2048
device_init_stack_top:
