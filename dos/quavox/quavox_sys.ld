/* QUAVOX.SYS: a device driver, which DOS loads at offset 0 of a segment of
   its own (no program segment prefix) and calls through the header at its
   start. One segment: CS is the segment of its data too. What stays comes
   first, up to the break address the init request gives (__resident_end):
   the header and its two routines, then the same resident part as
   QUAVOX.COM's. The rest, init, the option parsing and the messages, is
   taken back by DOS. Everything, zeroed data included, is in the file:
   no start-up clears it. */
ENTRY(quavox_device_header)

SECTIONS
{
  .resident 0 : AT(0)
  {
    KEEP(*(.device_header))
    __startup_end = .;
    INCLUDE resident_inputs.ld
    . = ALIGN(16);
  }
  __resident_end = .;

  /* Reached only while the driver traces, which the device driver never
     does: given back with the rest. */
  .trace_room :
  {
    INCLUDE trace_inputs.ld
    . = ALIGN(16);
  }
  __trace_end = .;

  .transient :
  {
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
  }

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}

ASSERT(. <= 0x10000, "QUAVOX.SYS does not fit one 64 KB segment")
