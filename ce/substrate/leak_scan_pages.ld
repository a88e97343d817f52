/* The sanitizer build's zero-filled data (.bss) in whole 2 MiB units (see
   leak_scan_pages.h): it starts on a unit boundary in a load segment of its
   own (an explicit load address starts one), so that the segment of the
   file-backed data ends where its data ends, and its end is padded to the
   next boundary. */
SECTIONS
{
  .vs_zero_units ALIGN(0x200000) (NOLOAD) : AT(ALIGN(0x200000)) { BYTE(0) }
}
INSERT BEFORE .bss;
SECTIONS
{
  .vs_zero_units_end (NOLOAD) : { . = ALIGN(0x200000); }
}
INSERT AFTER .bss;
