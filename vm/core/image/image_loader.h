// Loading the class image at VM start.
//
// The read-only part is used in place. The loader copies the rest:
//
//   image (program data)             VM at run time
//   heap part  ------------------->  Java heap at the allocation top
//   writable block --------------->  writable area (VM variables), then one
//                                    16-byte String per string-table pair
//   entry words ------------------>  method-entry table (VM variables)
//   roots 0..58, well-known syms ->  persistent roots, well-known slots
//
// and then relocates: every word that points into the image's heap part
// [heap part, heap part + heap size) moves by delta = copy - heap part. The
// words visited are those the image's relocation bits name in the heap-part
// copy and in the block copied into the writable area (image_format.h: the
// header and reference words of their objects that point into the heap
// part, as a walk object by object finds them; the image checker walks and
// compares), the 63 roots, the well-known symbols and the VM globals'
// reference words. Words outside the half-open range, marked or not, and
// entry words (code addresses), keep their value; so do the Strings built
// after the block, which point to the writable area and the read-only part.
//
// After the copy the VM knows the image: its bounds, the symbol and string
// hashes, the class-id count and the class-table word, the merged pool in
// the VM globals, the lookup option from header bit 0, and new heap tables
// of symbols (root 47, 128 slots) and interned strings (root 46, 64 slots).
//
// Every size word that follows its part, and the relocation bits' place,
// count and unused last bits, are compared with the descriptor before
// anything is copied: an image whose words disagree is malformed.
#pragma once

#include <cstdint>

#include "vm/core/image/image_format.h"

enum ImageLoadResult : int32_t {
  kImageMalformed = -1,  // size words, layout or string table do not add up
  kImageNoRoom = 0,      // the Java heap's free memory is not larger than the heap part,
                         // or a table could not be allocated
  kImageLoaded = 1,
};

int32_t vsImage_load(const ImageDescriptor* image);

// The name of the first size word or layout word that disagrees with the
// descriptor ("read-only size", ..., "relocation bits"), or "largest frame"
// for a recorded frame larger than any method can have; null when all agree.
const char* vsImage_layoutFault(const ImageDescriptor* image);

// Forgets the loaded image: bounds, kept state, the lookups' image tables,
// the lookup option and the symbol and intern counts (VM shutdown).
void vsImage_unload();
