/* QUAVOX.COM: a .COM file that stays resident. DOS loads a .COM right
   after its 256-byte program segment prefix (PSP), in one segment with
   CS = DS = ES = SS = the PSP, and starts it at 100h: so the image is
   linked at 100h and every offset is one from the PSP. What stays in
   memory comes first, from the PSP up to __resident_end; DOS function 31h
   keeps those paragraphs and gives the rest back: the start-up, the
   option parsing, the messages, the heap and the start-up stack. Between
   the two lies the trace room, kept only when the driver traces. */
ENTRY(_start)

__stack_bytes = 4096;
__segment_bytes = 0x10000;

SECTIONS
{
  /* Resident. The start-up stub must be at 100h, where DOS jumps; it is a
     few bytes, kept rather than moved. */
  .resident 0x100 : AT(0)
  {
    KEEP(*(.startup))
    __startup_end = .;
    INCLUDE resident_inputs.ld
    . = ALIGN(16);
  }
  __resident_end = .;
  __resident_paragraphs = __resident_end / 16;

  .trace_room : AT(ADDR(.trace_room) - 0x100)
  {
    INCLUDE trace_inputs.ld
    . = ALIGN(16);
  }
  __trace_end = .;
  __trace_paragraphs = __trace_end / 16;

  /* Transient: left behind when the driver stays resident. */
  .transient : AT(ADDR(.transient) - 0x100)
  {
    *(.text .text.*)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }

  /* Zeroed by start-up; not in the file. */
  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  /* Start-up takes the data segment as the code's (one segment), the
     heap up to the stack, the stack at the top of the 64 KB. */
  __code_paragraphs = 0;
  __heap_start = __bss_end;
  __heap_end = __segment_bytes - __stack_bytes;
  __stack_top = __segment_bytes - 4;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}

ASSERT(__bss_end + __stack_bytes + 1024 <= __segment_bytes, "QUAVOX.COM does not fit one 64 KB segment")
