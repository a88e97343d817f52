// Instruction-cache flushes of the CE layer.
//
// GetCurrentProcess gives the pseudo-handle of the calling process; it is
// no kernel object and needs no CloseHandle. FlushInstructionCache accepts
// only that handle (no other process's memory is reachable from here) and
// makes the processor see instructions written to [base, base + size): on
// the ARM targets it cleans the data cache and invalidates the instruction
// cache over the range, on x86-64 the caches are coherent and the call
// only orders the writes.
#pragma once

#include <cstddef>

#include "ce/base/lasterror.h"
#include "ce/core/windows_types.h"

HANDLE GetCurrentProcess();

// TRUE when flushed; FALSE with ERROR_INVALID_HANDLE for another handle,
// ERROR_INVALID_PARAMETER for a null base with a size, or a range that
// wraps the address space. A size of 0 flushes nothing and succeeds.
BOOL FlushInstructionCache(HANDLE process, const void* base, size_t size);
