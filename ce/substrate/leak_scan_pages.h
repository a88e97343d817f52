// The program's writable data mapped ahead of its use (sanitizer build).
//
// At its exit LeakSanitizer reads every word of the program's writable data
// (the roots of its search), which in a sanitized program also holds ASan's
// stack depot, a 4 MiB table of which a run writes a few hundred scattered
// words, and ASan's registration of the program's globals at start reads
// their descriptors in the file-backed data: page by page, well over a
// thousand page faults a process, each tens of microseconds on a virtual
// machine. Before the program's constructors run (from its
// pre-initialisation array), the 2 MiB units of its zero-filled data (.bss)
// are advised as huge pages, and those a page of which was touched already
// collapsed into them (MADV_COLLAPSE): each unit is then one page, mapped
// by its first touch or resident from the start. The rest of the writable
// segments is mapped for reading in one call (MADV_POPULATE_READ: the
// file's pages and the zero page, nothing allocated or copied; a later
// write copies the page as before). Nothing the leak check or ASan reads
// or reports changes, only how the pages come. A kernel without the advice
// refuses it, and the pages come one by one as before.
#pragma once

// The number of 2 MiB units advised; called once at the start of every
// program of the sanitizer build.
int vsLeakScanPages_advise();
