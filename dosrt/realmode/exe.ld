/* The DOS executables: an MZ file of the small model. One code segment and
   one data segment, each addressed from 0 and at most 64 KB; the program's
   16-bit offsets fit either. The image is linked as ELF and turned into the
   file by objcopy, which lays the sections out by their load addresses (AT). */
ENTRY(_start)

/* The stack's share of the data segment, at its top. */
__stack_bytes = 8192;
/* A data segment is always a whole 64 KB: the heap gets what the rest
   leaves. */
__data_segment_bytes = 0x10000;

SECTIONS
{
  /* The MZ header, 32 bytes, no relocations: start-up derives the data
     segment from CS, so nothing in the file needs fixing up at load time.
     CS:IP and SS:SP are relative to the first paragraph after the header. */
  .header 0 : AT(0)
  {
    SHORT(0x5A4D)                                /* "MZ" */
    SHORT(__file_bytes % 512)                    /* bytes in the last page */
    SHORT((__file_bytes + 511) / 512)            /* pages of 512 bytes */
    SHORT(0)                                     /* relocations */
    SHORT(2)                                     /* header paragraphs */
    SHORT(__extra_paragraphs)                    /* least memory past the file */
    SHORT(0xFFFF)                                /* most: DOS gives all; start-up gives back the rest (4Ah) */
    SHORT(__code_paragraphs)                     /* SS: the data segment */
    SHORT(__stack_top)                           /* SP */
    SHORT(0)                                     /* checksum, unused by DOS */
    SHORT(_start)                                /* IP */
    SHORT(0)                                     /* CS: the code segment comes first */
    SHORT(0x1C)                                  /* where relocations would be */
    SHORT(0)                                     /* not an overlay */
    LONG(0)                                      /* pad to 32 bytes */
  }

  /* The code segment. Start-up first, so that IP is small and the 8086-only
     processor check sits before anything a 386 is needed for. */
  .text 0 : AT(32)
  {
    KEEP(*(.startup))
    *(.text .text.*)
    . = ALIGN(16);
  }
  __code_paragraphs = SIZEOF(.text) / 16;

  /* The data segment. Its first 16 bytes stay unused, so that no object
     has offset 0, which would read as a null pointer. */
  .data 0 : AT(32 + SIZEOF(.text))
  {
    LONG(0) LONG(0) LONG(0) LONG(0)
    *(.rodata .rodata.*)
    . = ALIGN(4);
    __init_array_start = .;
    KEEP(*(SORT_BY_INIT_PRIORITY(.init_array.*)))
    KEEP(*(.init_array .ctors))
    __init_array_end = .;
    *(.data .data.*)
    . = ALIGN(16);
  }
  __file_bytes = 32 + SIZEOF(.text) + SIZEOF(.data);

  /* Zeroed by start-up; not in the file. */
  .bss (NOLOAD) : ALIGN(16)
  {
    __bss_start = .;
    *(.bss .bss.*)
    *(COMMON)
    . = ALIGN(16);
    __bss_end = .;
  }

  /* The heap runs from the end of .bss up to the stack. */
  __heap_start = __bss_end;
  __heap_end = __data_segment_bytes - __stack_bytes;
  __stack_top = __data_segment_bytes - 4;
  __extra_paragraphs = (__data_segment_bytes - SIZEOF(.data)) / 16;

  /DISCARD/ : { *(.comment) *(.note*) *(.eh_frame*) *(.fini_array*) *(.dtors) }
}

ASSERT(SIZEOF(.text) <= 0x10000, "the code does not fit one 64 KB segment")
ASSERT(__bss_end + __stack_bytes + 1024 <= __data_segment_bytes, "data, stack and a heap do not fit one 64 KB segment")
