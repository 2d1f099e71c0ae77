/* The trace (TRACE=FILE): its code, its line text, its buffer and its
   writer's stack, kept with the resident part only when the driver
   traces. Its zeroed data is stored too. */
*libdos_quavox_trace.a:*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.* COMMON)
