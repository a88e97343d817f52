// Code objects as the compiler builds them: a finished object is compacted
// (its stream moved down behind the code, the freed tail given back to the
// heap), counted in the total compiled-code size, and flushed from the
// instruction cache before it runs.
//
//   before:  | head 20 | code ... | (free) | stream |      n = buffer size
//   after:   | head 20 | code ... | stream |              n = code + stream
#pragma once

#include <cstdint>

#include "vm/core/model/object_layout.h"

// Moves the stream's relocLength bytes (ending at the contents' end) down
// behind codeLength bytes of code and shrinks the block to match.
void jitCode_compact(const VmRef* code, uint32_t codeLength, uint32_t relocLength);
// Adds the block bytes of an installed object to the total; logs
// "Total JIT code size %d bytes (compiled %d bytes)" with
// EnableCompiledCodeSizeLog.
void jitCode_noteCompiled(uint32_t bytes);
// Flushes the instruction cache over the object's contents; false when the
// device refused (the run did not hand it the process first).
bool jitCode_flushInstructionCache(VmRef code);
// The collector's call after a compaction (vsJit_setCodeMovedCall): the
// range its moved objects, compiled code among them, now fill.
void jitCode_flushMoved(VmWord start, uint32_t bytes);
