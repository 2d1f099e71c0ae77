/* What stays resident of either form of the driver, after its entry stubs:
   the entry point E with the interrupt stubs and their stacks, the unit's
   core and the handlers' C++, and the runtime's memory functions the
   compiler may call from them. Their zeroed data is stored in the file (as
   zeros), so that it lies inside what DOS keeps. */
KEEP(*(.text.quavox_resident))
*libdos_quavox_resident.a:*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.* COMMON)
*libdos_unit_core.a:*(.text .text.* .rodata .rodata.* .data .data.* .bss .bss.* COMMON)
*libdosrt.a:libc.cpp.obj(.text.memcpy .text.memmove .text.memset)
*libdosrt.a:string.cpp.obj(.text._ZN5dosrt8mem_copy* .text._ZN5dosrt8mem_move* .text._ZN5dosrt7mem_set*)
