// The form of the class image: what the romizer writes and the loader reads.
//
// The image is one read-only section of the program (".vsimage", never
// writable), made of runs of little-endian 32-bit words; every pointer in it
// is an absolute address of the program as linked:
//
//   header        1, lookup option (bit 0), version 1, 0
//   read-only part                         used in place
//   read-only size, writable-block flag (1)
//   heap part                              copied into the Java heap
//   writable block                         copied to the writable area
//   writable-area size, block size, heap size, 0
//   persistent roots 0..58, roots size (236)
//   well-known symbols (one word per slot)
//   symbol hash    bucket count, bucketCount + 1 run starts
//   string hash    bucket count, 0, bucketCount + 1 run starts
//   package list   0, then {length byte, name}..., zero padding to a word
//   class-id count
//   string table   n pairs of u16 {offset step, length}, then n
//   entry words    the initial method-entry table, then its size in bytes
//   relocation bits  one bit a word of the heap part and then of the
//                  writable block (bit k of word k / 32), set for each word
//                  the loader moves; then the count of these words
//   descriptor     ImageDescriptor below (symbol vsImage_descriptor)
//
// The descriptor also records what the VM start would otherwise find by
// reading every method of the image: the largest frame (max locals + max
// stack) of an image method with code, the length of the stack-map tag
// array (image_frames.h). The image checker walks the methods and compares.
// Likewise the relocation bits name the words that the walk of the heap part
// and of the writable block object by object would find pointing into the
// heap part (image_loader.h); the checker walks both and compares. Bits past
// the block's last word are 0.
//
// Two regions live among the zeroed VM variables (".vmbss"), so that the
// section reset clears them before every run and the loader fills them:
// the writable area (vsImage_writableArea) and the method-entry table
// (vsImage_entryTable).
//
// The descriptor gives the address of every part, because the size words
// follow their parts and the package list has no length; the loader
// compares each size word with it. A program without an image links a
// descriptor whose header word is 0.
#pragma once

#include <cstddef>
#include <cstdint>

#include "ce/substrate/vm_word.h"

inline constexpr uint32_t kImageVersion = 1;
inline constexpr uint32_t kImageHeaderWords = 4;
inline constexpr uint32_t kImageLookupOptionBit = 0x1;  // header word 1
inline constexpr uint32_t kImageRootCount = 59;
// The larger of the read-only part and the heap part stays below this.
inline constexpr uint32_t kImageMaxPartBytes = 4u << 20;
// A frame's slots: max locals and max stack are 16-bit each.
inline constexpr uint32_t kImageMaxFrameSlots = 2 * 0xffffu;

// The words of relocation bits for a heap part and a writable block of
// these sizes (bytes, multiples of 4).
constexpr uint32_t vsImage_relocationWordCount(uint32_t heapSize, uint32_t blockSize) {
  return ((heapSize + blockSize) / 4 + 31) / 32;
}

struct ImageDescriptor {
  VmWord header;              // the four header words; 0: no image linked
  VmWord readOnly;            // read-only part
  uint32_t readOnlySize;
  VmWord heapPart;            // heap part (image copy)
  uint32_t heapSize;
  VmWord writableBlock;       // writable block (image copy)
  uint32_t blockSize;
  VmWord writableArea;        // the region in .vmbss
  uint32_t writableSize;
  VmWord entryWords;          // initial entry-table words (image)
  VmWord entryTable;          // the region in .vmbss
  uint32_t entrySize;         // bytes
  VmWord roots;               // 59 words
  uint32_t rootsSize;         // bytes
  VmWord wellKnownSymbols;    // one word per well-known slot
  uint32_t wellKnownCount;
  VmWord symbolHash;          // RomSymbolTable
  VmWord stringHash;          // RomStringTable
  VmWord packageList;
  VmWord classIdCount;        // address of the class-id count word
  VmWord stringTable;         // n u16 pairs
  uint32_t stringCount;
  VmWord sharedChars;         // char[] holding the text of every image String
  VmWord mergedPool;          // ConstantPool
  VmWord symbolArea[2];       // [start, end) of every image symbol
  VmWord fieldTypeSymbols[2]; // sub-range of encoded field types
  VmWord signatureSymbols[2]; // sub-range of encoded method signatures
  uint32_t largestFrame;      // slots, at most kImageMaxFrameSlots
  VmWord relocationBits;      // heap part's and writable block's words to move
  uint32_t relocationWords;   // vsImage_relocationWordCount(heapSize, blockSize)
};

static_assert(sizeof(ImageDescriptor) == 4 * 33);
static_assert(offsetof(ImageDescriptor, roots) == 48 && offsetof(ImageDescriptor, mergedPool) == 92);
static_assert(offsetof(ImageDescriptor, largestFrame) == 120 && offsetof(ImageDescriptor, relocationWords) == 128);

extern "C" const ImageDescriptor vsImage_descriptor;
