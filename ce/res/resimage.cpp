// The resource image reader (see resimage.h).
#include "ce/res/resimage.h"

#include <tuple>

namespace {

using L = CeResLayout;

// Reads a little-endian 16-bit value byte by byte, so the string counts inside a block need not be
// aligned.
uint16_t unit(const uint8_t* at) { return static_cast<uint16_t>(at[0] | at[1] << 8); }

}  // namespace

// Resets first, so a failed parse or a repeated one never leaves entries of an earlier image
// behind. A null or empty buffer returns true without writing *reason.
bool CeResImage::parse(const uint8_t* data, size_t size, const char** reason) {
  *this = CeResImage();
  if (data == nullptr || size == 0) return true;
  // Clears the image again because data_, size_ and count_ are already set before the entry checks
  // run, and a failure there must not leave a half-checked table usable.
  auto fail = [&](const char* why) {
    *reason = why;
    *this = CeResImage();
    return false;
  };
  if (size < L::kHeaderSize) return fail("shorter than its header");
  if (vsCeRes_word(data) != L::kMagic) return fail("bad magic");
  if (vsCeRes_word(data + 4) != L::kVersion) return fail("unknown version");
  // Computed in 64 bits so that count * kEntrySize cannot wrap. For example, a count of 3 gives
  // tableEnd = 12 + 3 * 20 = 72.
  const uint64_t count = vsCeRes_word(data + L::kCountOffset);
  const uint64_t tableEnd = L::kHeaderSize + count * L::kEntrySize;
  if (tableEnd > size) return fail("entry table beyond the image");
  // These are stored before the loop because entry() reads through entryAddress(), which depends
  // on data_.
  data_ = data;
  size_ = size;
  count_ = static_cast<size_t>(count);
  for (size_t i = 0; i < count_; ++i) {
    const CeResEntry e = entry(i);
    // The sum is taken in 64 bits, so an offset of 16 with a size of 0xFFFFFFF0 is rejected
    // instead of wrapping to a small end.
    if (e.offset < tableEnd || static_cast<uint64_t>(e.offset) + e.size > size)
      return fail("entry data outside the image");
    if (e.offset % L::kDataAlignment != 0) return fail("entry data not aligned");
    if (i > 0) {
      const CeResEntry p = entry(i - 1);
      // std::tie compares lexicographically, and >= rejects both disorder and duplicate triples.
      // find's binary search relies on this strict order.
      if (std::tie(p.type, p.id, p.language) >= std::tie(e.type, e.id, e.language))
        return fail("entries not sorted and unique");
    }
  }
  return true;
}

const uint8_t* CeResImage::entryAddress(size_t index) const {
  // There is no bounds check here; callers pass an index below count_.
  return data_ + L::kHeaderSize + index * L::kEntrySize;
}

CeResEntry CeResImage::entry(size_t index) const {
  const uint8_t* at = entryAddress(index);
  return CeResEntry{vsCeRes_word(at + L::kEntryType), vsCeRes_word(at + L::kEntryId),
                    vsCeRes_word(at + L::kEntryLanguage), vsCeRes_word(at + L::kEntryOffset),
                    vsCeRes_word(at + L::kEntryDataSize)};
}

long CeResImage::indexOfAddress(const void* address) const {
  // An empty image answers -1 before any table address is formed.
  if (count_ == 0) return -1;
  const auto at = reinterpret_cast<uintptr_t>(address);
  const auto first = reinterpret_cast<uintptr_t>(entryAddress(0));
  // Only the exact start of an entry counts. An address 4 bytes into entry 0 fails the modulo
  // test, and an address one entry past the last fails the range test.
  if (at < first || (at - first) % L::kEntrySize != 0 || (at - first) / L::kEntrySize >= count_) return -1;
  return static_cast<long>((at - first) / L::kEntrySize);
}

long CeResImage::find(uint32_t type, uint32_t id) const {
  size_t low = 0;
  size_t high = count_;
  // This is a lower bound on (type, id) that ignores language. Because the table is sorted by
  // (type, id, language), the first match found is the lowest language.
  while (low < high) {  // the first entry not below (type, id)
    const size_t mid = low + (high - low) / 2;
    const CeResEntry e = entry(mid);
    if (std::tie(e.type, e.id) < std::tie(type, id))
      low = mid + 1;
    else
      high = mid;
  }
  // Here every entry sorts below (type, id).
  if (low == count_) return -1;
  const CeResEntry e = entry(low);
  return e.type == type && e.id == id ? static_cast<long>(low) : -1;
}

CeResImage::StringLookup CeResImage::string(uint32_t id, const uint8_t** units, uint32_t* length) const {
  // Strings are grouped 16 to a block. For id 300, this finds block 300 / 16 + 1 = 19 and wants
  // slot 300 % 16 = 12.
  const long index = find(kCeResTypeString, id / L::kStringsPerBlock + 1);
  if (index < 0) return StringLookup::Missing;
  const CeResEntry block = entry(static_cast<size_t>(index));
  const uint8_t* at = dataOf(block);
  uint64_t left = block.size;
  const uint32_t wanted = id % L::kStringsPerBlock;
  // Walks the slots from 0. Each pass either returns or consumes at least 2 bytes, so a short
  // block always ends at the check below.
  for (uint32_t i = 0;; ++i) {
    if (left < 2) return StringLookup::BadBlock;
    const uint32_t n = unit(at);
    // This cannot underflow because left is at least 2 here. It rejects a count whose units would
    // run past the block.
    if (left - 2 < 2ull * n) return StringLookup::BadBlock;
    if (i == wanted) {
      *units = at + 2;
      *length = n;
      // A slot of length 0 counts as absent, the same as a missing block.
      return n == 0 ? StringLookup::Missing : StringLookup::Found;
    }
    at += 2 + 2ull * n;
    left -= 2 + 2ull * n;
  }
}

// This is a linear scan that returns the first entry whose data starts at address.
long CeResImage::indexOfData(const void* address) const {
  for (size_t i = 0; i < count_; ++i)
    if (dataOf(entry(i)) == address) return static_cast<long>(i);
  return -1;
}
