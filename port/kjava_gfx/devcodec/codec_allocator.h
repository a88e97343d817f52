// The allocate and free functions a decoder is handed by its caller, with
// their context. Blocks of allocate are zero-filled; blocks of
// allocateUnfilled are not, and serve only buffers whose every byte the
// decoder writes before it reads it (zlib's state and window, the inflater's
// input and output buffers). Either answers null when it cannot serve the
// request, and the decoder then fails cleanly.
#pragma once

#include <cstdint>

struct CodecAllocator {
  void* (*allocate)(void* context, uint64_t bytes);
  void (*release)(void* context, void* block);
  void* context;
  void* (*allocateUnfilled)(void* context, uint64_t bytes);

  void* alloc(uint64_t bytes) const { return allocate(context, bytes); }
  void* allocUnfilled(uint64_t bytes) const { return allocateUnfilled(context, bytes); }
  void free(void* block) const { release(context, block); }
};
