// The program's zero-filled data on huge pages (sanitizer build).
//
// At its exit LeakSanitizer reads every word of the program's writable data
// (the roots of its search), which in a sanitized program also holds ASan's
// stack depot, a 4 MiB table of which a run writes a few hundred scattered
// words: the rest was read page by page, a thousand page faults a process,
// each tens of microseconds on a virtual machine. Before the program's
// constructors run, the 2 MiB units of its zero-filled data (.bss) are
// advised as huge pages and collapsed into them (MADV_COLLAPSE), so each is
// a single resident page from then on. Nothing the leak check reads or
// reports changes, only how the pages come. A kernel without the advice
// refuses it, and the pages come one by one as before.
#pragma once

// The number of 2 MiB units collapsed; called once, by the constructor of
// the sanitizer build.
int vsLeakScanPages_collapse();
