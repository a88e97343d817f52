// Code objects as the compiler builds them (see jit_code.h).
#include "vm/compiler/jit_code.h"

#include <cstring>

#include "ce/substrate/fatal.h"
#include "port/device.h"
#include "vm/core/memory/compiled_code.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/startup/output_stream.h"
#include "vm/core/startup/vm_flags.h"

// Moves the stream's last relocLength bytes of the contents down to start right after codeLength
// bytes of code, then rewrites the block size. A call with 0 and 0 gives the whole buffer back to
// the heap.
void jitCode_compact(const VmRef* code, uint32_t codeLength, uint32_t relocLength) {
  const uint32_t n = vsCompiledCode_contents(*code);
  VS_ASSERT(codeLength + relocLength <= n, "the compacted parts fit the buffer");
  uint8_t* contents = vsRef_as<uint8_t>(*code + kCompiledCodeHeadBytes);
  // memmove, because the old and new places of the stream can overlap.
  std::memmove(contents + codeLength, contents + n - relocLength, relocLength);
  const uint32_t oldSize = vsCompiledCode_size(*code);
  CompiledCodeBlock* block = vsRef_as<CompiledCodeBlock>(*code);
  // Only the size bits are replaced; the other bits of sizeWord are kept.
  block->sizeWord = (block->sizeWord & ~kCompiledCodeSizeMask) | (codeLength + relocLength);
  const uint32_t newSize = vsCompiledCode_size(*code);
  // Both sizes come from vsCompiledCode_size, so the heap is asked to shrink only when the
  // object's size actually fell.
  if (newSize < oldSize) vsJavaHeap_shrinkObject(code, oldSize, newSize, true);
}

void jitCode_noteCompiled(uint32_t bytes) {
  vsJit_heapWords.totalCompiledCodeSize += bytes;
  if (vsVmFlags().EnableCompiledCodeSizeLog != 0)
    vsOutputStream_printLine(vsOutputStream_log(), "Total JIT code size %d bytes (compiled %d bytes)",
                             static_cast<int32_t>(vsJit_heapWords.totalCompiledCodeSize),
                             static_cast<int32_t>(bytes));
}

bool jitCode_flushInstructionCache(VmRef code) {
  // True only when the device call answers nonzero.
  return JkDeviceFlushInstructionCache(code + kCompiledCodeHeadBytes, vsCompiledCode_contents(code)) != 0;
}

// The device's answer is not used here.
void jitCode_flushMoved(VmWord start, uint32_t bytes) { JkDeviceFlushInstructionCache(start, bytes); }
