// The resource image a program carries (written by tools/cerc.py) and its
// one bounds-checked reader.
//
//   offset 0   header  {magic "CERI", version 1, entry count}
//          12  entries {type, id, language, offset, size} x count, sorted
//              by (type, id, language), unique
//          ..  data, each entry's bytes at its offset (aligned to 4)
//
// Every field is a little-endian 32-bit word. A string table is stored in
// blocks (type RT_STRING, id = string id / 16 + 1) of 16 strings, each a
// 16-bit unit count and that many UTF-16 units.
//
// Invariants after parse: every entry's offset + size lies inside the image
// behind the entry table (64-bit sums), offsets are aligned to 4, entries
// are strictly ascending. String blocks are walked, bounds-checked, when a
// string is read.
#pragma once

#include <cstddef>
#include <cstdint>

// The layout above, the single source of its numbers.
struct CeResLayout {
  static constexpr uint32_t kMagic = 0x49524543;  // "CERI" as a little-endian word
  static constexpr uint32_t kVersion = 1;
  static constexpr size_t kHeaderSize = 12;
  static constexpr size_t kCountOffset = 8;
  static constexpr size_t kEntrySize = 20;
  static constexpr size_t kEntryType = 0;
  static constexpr size_t kEntryId = 4;
  static constexpr size_t kEntryLanguage = 8;
  static constexpr size_t kEntryOffset = 12;
  static constexpr size_t kEntryDataSize = 16;
  static constexpr uint32_t kDataAlignment = 4;
  static constexpr uint32_t kStringsPerBlock = 16;
};
static_assert(CeResLayout::kEntryDataSize + 4 == CeResLayout::kEntrySize);
static_assert(CeResLayout::kCountOffset + 4 == CeResLayout::kHeaderSize);

// Resource types the images carry.
constexpr uint32_t kCeResTypeBitmap = 2;
constexpr uint32_t kCeResTypeIcon = 3;
constexpr uint32_t kCeResTypeMenu = 4;
constexpr uint32_t kCeResTypeDialog = 5;
constexpr uint32_t kCeResTypeString = 6;
constexpr uint32_t kCeResTypeRcdata = 10;
constexpr uint32_t kCeResTypeGroupIcon = 14;

struct CeResEntry {
  uint32_t type;
  uint32_t id;
  uint32_t language;
  uint32_t offset;
  uint32_t size;
};

class CeResImage {
 public:
  // An image without entries.
  CeResImage() = default;

  // Checks the header and the whole entry table. A null or empty buffer is
  // an empty image. False with a short reason for anything else that does
  // not hold; the image is then left empty.
  bool parse(const uint8_t* data, size_t size, const char** reason);

  size_t count() const { return count_; }
  CeResEntry entry(size_t index) const;
  // Where the entry at index lies in the table (a stable address).
  const uint8_t* entryAddress(size_t index) const;
  // The index of the entry at this address of the table, or -1.
  long indexOfAddress(const void* address) const;
  const uint8_t* dataOf(const CeResEntry& entry) const { return data_ + entry.offset; }
  // The index of the entry whose data begins at this address, or -1.
  long indexOfData(const void* address) const;

  // The index of (type, id) in its lowest language, or -1.
  long find(uint32_t type, uint32_t id) const;

  enum class StringLookup { Found, Missing, BadBlock };
  // String id's units (unaligned UTF-16LE) and length. An empty string is
  // Missing, as is a string whose block is absent.
  StringLookup string(uint32_t id, const uint8_t** units, uint32_t* length) const;

 private:
  const uint8_t* data_ = nullptr;
  size_t size_ = 0;
  size_t count_ = 0;
};

// A little-endian word of the image.
inline uint32_t vsCeRes_word(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}
