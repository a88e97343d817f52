// The heap verifier of the collector-debugging core (built with
// VS_GC_DEBUG into the gcdebug launchers and tests, never into the
// product). It runs before and after every collection and at VM exit and
// checks, with marks of its own (never the collector's bitmap):
//
//   - the walk of [heap start, old top) and [young start, allocation top)
//     by the size rule lands on each bound, and every header leads to a
//     valid class record (through a near record, or a lock record's near
//     copy while the object is locked);
//   - everything reachable from the roots refers only to null, the image,
//     an object start of the used heap or the array of a native block, and
//     the object scanner visits none of an object's slots twice;
//   - before a young collection, every old slot (frame slots of old stack
//     chunks aside, which a collection remembers itself) that refers into
//     [young start, heap end) has its bit in the remembered set;
//   - the native area from its top to its upper bound is tiled by blocks,
//     free entries of at least 28 bytes and the gaps between them, and the
//     free total is the sum of the free entries;
//   - each live stack's thread record keeps its saved pointers inside its
//     chunk, and each lock record that holds a lock has its object's header
//     on its near copy;
//   - each compiled frame's continuation lies in the code of its block, a
//     compiled-code block of the heap, and its bci in its method's code.
//   - no reached object shares a page with a reached compiled-code block
//     (unless a compaction found no room to keep them apart).
//
// The verifier counts its runs and the compiled frames it met, for the
// launchers to show that a stress run checked compiled frames at all.
//
// The first violation prints "heap verify: <what> at 0x<address>" and ends
// the VM with the fatal error of an inconsistency; the heap is then left
// alone (no finalizer runs at exit, no collection starts).
#pragma once

#include <cstdint>

#include "ce/substrate/vm_sections.h"

struct HeapVerifierCounts {
  uint32_t runs;
  uint32_t compiledFrames;  // summed over the runs
};
extern VmVariable<HeapVerifierCounts> vsHeapVerifier_counts;

// Verifies the heap; with `remembered` set also the remembered set (the
// caller is about to run a young collection).
void vsHeapVerifier_run(bool remembered);
// Frees the verifier's storage, which a VM variable holds from run to run
// while the heap lives: the heap's reset calls it, and so must whatever
// overwrites the VM variables of a live heap (a test's snapshot restore).
// Without the gcdebug core it does nothing.
void vsHeapVerifier_release();
