// Entry of every DOS executable. DOS jumps here with CS:IP and SS:SP from
// the MZ header and DS = ES = the program segment prefix. Until the
// processor check has passed, only 8086 instructions may run.
    .code16
    .section .startup, "ax"
    .globl _start
_start:
    // The flags test the installer's probe uses: the 8086 family forces
    // bits 12 to 15 to 1; the 286 in real mode keeps bits 12 to 14 at 0.
    pushf
    xor %ax, %ax
    push %ax
    popf
    pushf
    pop %ax
    test $0x8000, %ax
    jnz not_a_386
    mov $0x7000, %ax
    push %ax
    popf
    pushf
    pop %ax
    test $0x7000, %ax
    jz not_a_386
    popf

    // A 386: one data segment for data, heap and stack, after the code.
    mov %es, %bx                 // the program segment prefix
    mov %cs, %ax
    add $__code_paragraphs, %ax
    mov %ax, %cs:dosrt_data_segment
    cli
    mov %ax, %ss
    movl $__stack_top, %esp      // the high word must be 0 for C++ code
    sti
    mov %ax, %ds
    mov %ax, %es
    cld

    // .bss is not in the file; DOS leaves whatever was in memory there.
    movw $__bss_start, %di
    movw $__bss_end, %cx
    subw %di, %cx
    xorb %al, %al
    rep stosb

    movzwl %bx, %eax
    pushl %eax
    calll dosrt_start            // never returns

not_a_386:
    popf
    push %cs
    pop %ds
    mov $needs_386, %dx
    mov $0x09, %ah
    int $0x21
    mov $0x4C01, %ax
    int $0x21

needs_386:
    .ascii "This program needs a 386 or later processor.\r\n$"

    // The data segment, kept in the code segment so that interrupt
    // service routines, entered with any DS, can find it. C++ code reads
    // it from DS (data_segment()).
    .globl dosrt_data_segment
    .p2align 1
dosrt_data_segment:
    .word 0
