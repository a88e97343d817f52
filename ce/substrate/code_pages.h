// The read-only pages of the process mapped in advance.
//
// A process's first touch of a page of code or read-only data is a page
// fault even when the page is in the page cache; on a virtual machine each
// such fault costs tens of microseconds, while madvise(MADV_POPULATE_READ)
// maps a whole segment's cached pages for a fraction of a microsecond each.
// vsCodePages_map asks for that on every read-only load segment of every
// object of the process (the program, the C library, the dynamic loader, and
// whatever is loaded at the time of the call), one call for each run of
// segments whose pages follow one another: no page is allocated or
// copied (they are the file's pages, shared with every process that maps
// it), only page tables are filled, and what the segments hold is unchanged.
// Writable segments are left alone: mapping them in advance would copy every
// page. A kernel that does not know the advice refuses it, and the pages are
// then faulted in on their first touch as before.
#pragma once

// The number of read-only segments the kernel mapped.
int vsCodePages_map();
