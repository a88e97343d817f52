// The descriptor service's ZIP reader (see descriptor_jar.h).
//
// Positions inside the archive are handled as offsets from its first byte in
// both modes; a memory JAR keeps addresses in its record, which are turned
// back into offsets here. The end record is searched backwards from the last
// place it can stand; in callback mode through a 512-byte window that moves
// towards the start of the archive.
#include "vm/services/descriptor/descriptor_jar.h"

#include <algorithm>
#include <cstring>

#include "vm/core/loader/inflater_core.h"
#include "vm/core/loader/zip_records.h"
#include "vm/core/model/crc32.h"

namespace {

using namespace vs_zip;

// vsDescriptor_readFully gives up once more than this many reads in a row return zero bytes; any
// read that returns bytes resets the count.
constexpr int32_t kMaxEmptyReads = 10000;
// The callback-mode search window. Each move keeps the current candidate's 22 bytes at the
// window's top end, so up to 490 bytes below it are held for the next candidates.
constexpr uint32_t kWindowBytes = 512;
// Each cache refill in callbackByte reads at most this many bytes of compressed data.
constexpr uint32_t kCacheBytes = 128;
// The end record starts at most this far before the archive's end. locate's lower bound is size
// minus this, raised to kLowestEndRecord when the archive is small.
constexpr int64_t kLongestTail = kEndRecordBytes + kMaxComment;  // 65,557
// nameMatches compares each byte against both tables at the same position, so mixed spellings such
// as "Meta-Inf/Manifest.mf" match as well.
constexpr char kManifestUpper[] = "META-INF/MANIFEST.MF";
constexpr char kManifestLower[] = "meta-inf/manifest.mf";
constexpr uint32_t kManifestLength = 20;
// Keeps the length constant equal to both strings, so the loop in nameMatches never reads past
// either table.
static_assert(sizeof(kManifestUpper) == kManifestLength + 1 &&
              sizeof(kManifestLower) == kManifestLength + 1);
// A callback-mode header buffer holds names up to this length.
constexpr uint32_t kLongestBufferedName = kVsCentralBufferBytes - kCentralRecordBytes;

// Meaningful only when fromCallback is set; in that mode source holds the callback's address as a
// word.
VsDescriptorReadCallback callbackOf(const OamsJar* jar) {
  return reinterpret_cast<VsDescriptorReadCallback>(vsWord_toPointer(jar->source));
}

// Offsets of the archive start and of the directory's ends.
struct Layout {
  // Found as directoryStart minus the end record's directory offset, so bytes placed before the
  // first entry are allowed.
  uint32_t archiveStart;
  uint32_t directoryStart;
  // This is the end record's own offset, because findEndRecord stores the candidate there.
  uint32_t directoryEnd;
};

// In memory mode the record holds addresses, and subtracting the buffer address stored in source
// turns them into offsets. For example, with the buffer at 0x1000 and directoryStart 0x1400, the
// offset is 0x400. Callback records already hold offsets.
Layout layoutOf(const OamsJar* jar) {
  const uint32_t base = jar->fromCallback ? 0 : jar->source;
  return {jar->archiveStart - base, jar->directoryStart - base, jar->directoryEnd - base};
}

// Reads size bytes at an archive offset (checked by the caller).
bool readAt(const OamsJar* jar, uint8_t* to, uint32_t offset, uint32_t size) {
  // The callback path succeeds only when every byte arrived. The memory copy cannot fail, so range
  // checks are left to the callers.
  if (jar->fromCallback)
    return vsDescriptor_readFully(callbackOf(jar), to, static_cast<int32_t>(offset),
                                  static_cast<int32_t>(size)) == 1;
  std::memcpy(to, vsWord_toPointer<const uint8_t>(jar->source) + offset, size);
  return true;
}

// When anyCaseManifest is set, name and nameLength are ignored; extractManifest passes nullptr and
// 0. Otherwise both the length and every byte must be equal.
bool nameMatches(const uint8_t* entryName, uint32_t length, const char* name, int32_t nameLength,
                 bool anyCaseManifest) {
  if (anyCaseManifest) {
    if (length != kManifestLength) return false;
    for (uint32_t i = 0; i < length; ++i)
      if (entryName[i] != static_cast<uint8_t>(kManifestUpper[i]) &&
          entryName[i] != static_cast<uint8_t>(kManifestLower[i]))
        return false;
    return true;
  }
  return length == static_cast<uint32_t>(nameLength) && std::memcmp(entryName, name, length) == 0;
}

// Each of the three lengths is 16 bits, so the sum fits in uint32_t without wrapping.
uint32_t centralSpan(const uint8_t* header) {
  return kCentralRecordBytes + readU16(header + kCentralNameLength) +
         readU16(header + kCentralExtraLength) + readU16(header + kCentralCommentLength);
}

// The end-record search's views of the archive, 22 bytes at a candidate:
// reach(offset) makes [offset, offset + 22) readable (0, or a code) and
// at(offset) gives their address. The search is a template over the view,
// as it calls both for every candidate.
class MemoryView final {
 public:
  explicit MemoryView(const uint8_t* archive) : archive_(archive) {}
  // The whole archive is addressable, so every candidate is already readable.
  int32_t reach(uint32_t) { return kOamsOk; }
  const uint8_t* at(uint32_t offset) const { return archive_ + offset; }

 private:
  const uint8_t* archive_;
};

// Holds [start_, start_ + length_) of the archive; moves back by at most
// 490 bytes past the candidate, never below the search's lower bound.
class WindowView final {
 public:
  // lower is the search's lower bound, and window must hold kWindowBytes bytes.
  WindowView(VsDescriptorReadCallback read, uint8_t* window, uint32_t lower)
      : read_(read), window_(window), lower_(lower) {}

  // Loads the first candidate, the last 22 bytes, into window[0]. The caller invokes this only
  // when that candidate is at or above lower.
  int32_t fillLast(uint32_t size) {
    start_ = size - kEndRecordBytes;
    length_ = kEndRecordBytes;
    return readGap(start_, kEndRecordBytes);
  }
  // Shifts the held bytes up by move and drops any that pass byte 512, then reads the move newly
  // exposed bytes into the front. Example: start_ 9978, candidate 9974, lower 0 gives move =
  // min(9978, 490 + 4) = 494, so the window holds [9484, 9996) with the candidate at window offset
  // 490. Near lower, move shrinks to room and start_ stops at lower; the search never asks for a
  // candidate below it.
  int32_t reach(uint32_t offset) {
    if (offset >= start_) return kOamsOk;
    const uint32_t room = start_ - lower_;
    const uint32_t move = std::min(room, kWindowBytes - kEndRecordBytes + (start_ - offset));
    std::memmove(window_ + move, window_, std::min(length_, kWindowBytes - move));
    length_ = std::min(length_ + move, kWindowBytes);
    start_ -= move;
    return readGap(start_, move);
  }
  // Valid only after reach returned kOamsOk for this offset.
  const uint8_t* at(uint32_t offset) const { return window_ + (offset - start_); }

 private:
  // New bytes are always read into window_[0], because after a shift, or in fillLast, the gap is
  // at the front.
  int32_t readGap(uint32_t offset, uint32_t bytes) {
    return vsDescriptor_readFully(read_, window_, static_cast<int32_t>(offset),
                                  static_cast<int32_t>(bytes)) == 1
               ? kOamsOk
               : kOamsReadFailed;
  }
  VsDescriptorReadCallback read_;
  uint8_t* window_;
  uint32_t lower_;
  // Archive offset of window_[0].
  uint32_t start_ = 0;
  // Number of valid bytes held from window_[0].
  uint32_t length_ = 0;
};

// Searches the end record of an archive of size bytes (>= 22); on a hit
// fills the layout. Returns 0 or a code.
template <class View>
int32_t findEndRecord(View& view, uint32_t size, uint32_t lower, Layout* layout) {
  // c is 64-bit, so stepping below zero ends the loop instead of wrapping.
  int64_t c = static_cast<int64_t>(size) - kEndRecordBytes;
  while (c >= lower) {
    const uint32_t at = static_cast<uint32_t>(c);
    const int32_t reached = view.reach(at);
    if (reached != kOamsOk) return reached;
    const uint8_t* p = view.at(at);
    // The ZIP end signature is the bytes 'P', 'K', 5, 6. A 'K', 5 or 6 at the candidate could be
    // that signature's second, third or fourth byte, so the search steps back only 1, 2 or 3
    // bytes. Any other byte, including a 'P' that failed, allows a step of 4.
    switch (p[0]) {
      case 'P':
        // The comment length must also reach exactly to the archive's end, so a signature lying
        // inside a comment is passed over. The 64-bit sum keeps this test from wrapping.
        if (readU32(p) == kEndSignature &&
            at + uint64_t{kEndRecordBytes} + readU16(p + kEndCommentLength) == size) {
          const uint32_t directorySize = readU32(p + kEndDirectorySize);
          const uint32_t directoryOffset = readU32(p + kEndDirectoryOffset);
          // Example: at 1000, size 300 and offset 650 give directoryStart 700 and archiveStart 50.
          // These two checks keep both subtractions from wrapping.
          if (directorySize > at) return kOamsMalformed;
          const uint32_t directoryStart = at - directorySize;
          if (directoryOffset > directoryStart) return kOamsMalformed;
          *layout = {directoryStart - directoryOffset, directoryStart, at};
          return kOamsOk;
        }
        c -= 4;
        break;
      case 'K':
        c -= 1;
        break;
      case 5:
        c -= 2;
        break;
      case 6:
        c -= 3;
        break;
      default:
        c -= 4;
        break;
    }
  }
  // No candidate from size − 22 down to lower held a matching record.
  return kOamsMalformed;
}

// Locates the directory and checks the first local header's signature.
int32_t locate(OamsEnv* env, uint32_t size, const uint8_t* buffer, VsDescriptorReadCallback read,
               Layout* layout) {
  // Fewer than 22 bytes cannot hold an end record.
  if (size < kEndRecordBytes) return kOamsMalformed;
  const uint32_t lower = static_cast<uint32_t>(
      std::max<int64_t>(static_cast<int64_t>(size) - kLongestTail, kLowestEndRecord));
  int32_t code;
  if (buffer != nullptr) {
    MemoryView view(buffer);
    code = findEndRecord(view, size, lower, layout);
  } else {
    auto* window = static_cast<uint8_t*>(vsDescriptor_memAlloc(env, kWindowBytes));
    if (window == nullptr) return kOamsNoMemory;
    WindowView view(read, window, lower);
    // If the first candidate lies below lower, the search loop never runs and reports
    // kOamsMalformed.
    code = size - kEndRecordBytes >= lower ? view.fillLast(size) : kOamsOk;
    if (code == kOamsOk) code = findEndRecord(view, size, lower, layout);
    // The window is freed whether or not the search succeeded.
    vsDescriptor_memFree(env, window);
  }
  if (code != kOamsOk) return code;
  // A failed callback read here is reported as kOamsMalformed, not as a read failure.
  uint8_t signature[4];
  if (buffer != nullptr) {
    std::memcpy(signature, buffer + layout->archiveStart, 4);
  } else if (vsDescriptor_readFully(read, signature, static_cast<int32_t>(layout->archiveStart),
                                    4) != 1) {
    return kOamsMalformed;
  }
  return readU32(signature) == kLocalSignature ? kOamsOk : kOamsMalformed;
}

// Byte sources of the decoder: the data in memory, or a 128-byte cache
// refilled through the callback, both bounded by the compressed size.
int32_t memoryByte(void* context, uint32_t* position) {
  return static_cast<const uint8_t*>(context)[(*position)++];
}

// position counts from the start of the entry's compressed data. callbackByte returns −1 once it
// reaches dataLength.
struct CallbackSource {
  VsDescriptorReadCallback read;
  uint32_t dataOffset;  // archive offset of the compressed data
  uint32_t dataLength;
  uint32_t cacheStart;  // data position of cache[0]
  // A value of 0 marks the cache as empty, so the first byte requested forces a refill.
  uint32_t cacheFill;
  uint8_t cache[kCacheBytes];
};

// A miss refills from the requested position onward. Sequential reads therefore cost one callback
// read per 128 bytes; with dataLength 300, a miss at 256 reads 44 bytes. A failed read also gives
// −1.
int32_t callbackByte(void* context, uint32_t* position) {
  auto* s = static_cast<CallbackSource*>(context);
  const uint32_t at = *position;
  if (at < s->cacheStart || at - s->cacheStart >= s->cacheFill) {
    if (at >= s->dataLength) return -1;
    const uint32_t n = std::min(kCacheBytes, s->dataLength - at);
    if (vsDescriptor_readFully(s->read, s->cache, static_cast<int32_t>(s->dataOffset + at),
                               static_cast<int32_t>(n)) != 1)
      return -1;
    s->cacheStart = at;
    s->cacheFill = n;
  }
  ++*position;
  return s->cache[at - s->cacheStart];
}

bool inflate(OamsEnv* env, const OamsJar* jar, uint32_t dataOffset, uint32_t compressed,
             uint8_t* output, uint32_t size) {
  // Both modes return true only when the decoder returns 1.
  const VsInflaterAllocator allocator = vsDescriptor_inflaterAllocator(env);
  if (!jar->fromCallback) {
    void* data = const_cast<uint8_t*>(vsWord_toPointer<const uint8_t>(jar->source) + dataOffset);
    return vsJarInflater_inflate(&allocator, data, memoryByte, compressed, output, size, 0) == 1;
  }
  // The cache starts empty, with cacheStart 0 and cacheFill 0.
  CallbackSource source{callbackOf(jar), dataOffset, compressed, 0, 0, {}};
  return vsJarInflater_inflate(&allocator, &source, callbackByte, compressed, output, size, 0) == 1;
}

// Whether an entry's data could give its uncompressed size at all: stored
// data is as long as the entry and deflated data gives at most
// kMostOutputPerInputByte bytes a byte, and the data lies within the
// archive's entries. A block of a size that no read can fill is not asked for.
bool sizesCanAgree(const OamsJar* jar, const uint8_t* centralHeader) {
  // extractManifest calls this before allocating size bytes, so a header that claims a large size
  // over little data allocates nothing.
  const uint32_t method = readU16(centralHeader + kCentralMethod);
  const uint64_t compressed = readU32(centralHeader + kCentralCompressedSize);
  const uint64_t size = readU32(centralHeader + kCentralUncompressedSize);
  const Layout layout = layoutOf(jar);
  // Compressed data longer than the whole region of local entries cannot be real.
  if (compressed > layout.directoryStart - layout.archiveStart) return false;
  if (method == kMethodStored) return compressed == size;
  // The operands are 64-bit, so the product cannot wrap. Any method other than stored or deflated
  // is rejected.
  return method == kMethodDeflated && size <= compressed * vs_inflater::kMostOutputPerInputByte;
}

}  // namespace

int32_t vsDescriptor_readFully(VsDescriptorReadCallback read, void* buffer, int32_t offset,
                               int32_t size) {
  // Rejects negative values and ranges that end past 0x7FFFFFFF. For example, offset 0x7FFFFF00
  // with size 0x100 fails because 0x100 > 0xFF.
  if (offset < 0 || size < 0 || size > 0x7FFFFFFF - offset) return 0;
  auto* to = static_cast<uint8_t*>(buffer);
  int32_t done = 0;
  int32_t empty = 0;
  while (done < size) {
    // Each call asks for all remaining bytes. A negative result or more bytes than requested fails
    // the whole read.
    const int32_t n = read(to + done, offset + done, size - done);
    if (n < 0 || n > size - done) return 0;
    if (n == 0) {
      if (++empty > kMaxEmptyReads) return 0;
      continue;
    }
    empty = 0;
    done += n;
  }
  return 1;
}

// If both a buffer and a callback are given, locate uses the buffer.
OamsHandle OamsJarOpen(OamsHandle envHandle, int32_t size, const void* buffer,
                       VsDescriptorReadCallback readCallback, int32_t* error) {
  OamsEnv* env = vsDescriptor_env(envHandle);
  if (env == nullptr || (buffer == nullptr && readCallback == nullptr)) {
    vsDescriptor_setError(error, kOamsBadArgument);
    return kOamsInvalidHandle;
  }
  if (size < 0) {
    vsDescriptor_setError(error, kOamsNegativeJarSize);
    return kOamsInvalidHandle;
  }
  // The record is allocated before the archive is searched and is freed again if locate fails.
  auto* jar = static_cast<OamsJar*>(vsDescriptor_memAlloc(env, sizeof(OamsJar)));
  if (jar == nullptr) {
    vsDescriptor_setError(error, kOamsNoMemory);
    return kOamsInvalidHandle;
  }
  const auto* bytes = static_cast<const uint8_t*>(buffer);
  Layout layout{};
  const int32_t code = locate(env, static_cast<uint32_t>(size), bytes, readCallback, &layout);
  if (code != kOamsOk) {
    vsDescriptor_memFree(env, jar);
    vsDescriptor_setError(error, code);
    return kOamsInvalidHandle;
  }
  // Memory mode stores addresses and callback mode stores offsets; layoutOf turns both back into
  // offsets.
  if (bytes != nullptr) {
    jar->source = vsWord_fromPointer(bytes);
    // The whole archive lies below 4 GiB, so these sums cannot wrap.
    vsWord_fromPointer(bytes + size);
    jar->archiveStart = jar->source + layout.archiveStart;
    jar->directoryStart = jar->source + layout.directoryStart;
    jar->directoryEnd = jar->source + layout.directoryEnd;
    jar->fromCallback = 0;
  } else {
    jar->source = vsWord_fromPointer(reinterpret_cast<const void*>(readCallback));
    jar->archiveStart = layout.archiveStart;
    jar->directoryStart = layout.directoryStart;
    jar->directoryEnd = layout.directoryEnd;
    jar->fromCallback = 1;
  }
  vsDescriptor_setError(error, kOamsOk);
  return vsDescriptor_handle(jar);
}

// Frees only the record. A memory-mode archive buffer stays with the caller.
int32_t OamsJarClose(OamsHandle envHandle, OamsHandle jarHandle) {
  OamsEnv* env = vsDescriptor_env(envHandle);
  auto* jar = vsDescriptor_record<OamsJar>(jarHandle);
  if (env == nullptr || jar == nullptr) return kOamsBadArgument;
  vsDescriptor_memFree(env, jar);
  return kOamsOk;
}

// In memory mode the result points into the archive's directory. In callback mode it is a heap
// block holding the fixed header followed by the name, and it must be returned through
// vsDescriptorJar_releaseEntry.
const uint8_t* vsDescriptorJar_findEntry(OamsEnv* env, const OamsJar* jar, const char* name,
                                         int32_t nameLength, bool anyCaseManifest) {
  const Layout layout = layoutOf(jar);
  if (!jar->fromCallback) {
    VsDescriptorCursor cursor = vsDescriptorJar_getDirectory(jar);
    for (;;) {
      const uint8_t* header = cursor.at;
      int32_t length = 0;
      const char* entryName = vsDescriptorJar_nextEntry(&cursor, &length);
      if (entryName == nullptr) return nullptr;
      if (nameMatches(reinterpret_cast<const uint8_t*>(entryName), static_cast<uint32_t>(length),
                      name, nameLength, anyCaseManifest))
        return header;
    }
  }
  auto* buffer = static_cast<uint8_t*>(vsDescriptor_memAlloc(env, kVsCentralBufferBytes));
  if (buffer == nullptr) return nullptr;
  // Lengths are compared before reading names, so a name is read only for records of the wanted
  // length.
  const uint32_t wanted = anyCaseManifest ? kManifestLength : static_cast<uint32_t>(nameLength);
  uint32_t at = layout.directoryStart;
  // The scan stops at a short read, a wrong signature, or a record that overruns the directory. at
  // never passes directoryEnd, so the subtraction cannot wrap.
  while (layout.directoryEnd - at >= kCentralRecordBytes &&
         readAt(jar, buffer, at, kCentralRecordBytes) && readU32(buffer) == kCentralSignature) {
    const uint32_t span = centralSpan(buffer);
    if (span > layout.directoryEnd - at) break;
    const uint32_t length = readU16(buffer + kCentralNameLength);
    // A name longer than the buffer holds is skipped unread, so such entries cannot be found in
    // callback mode.
    if (length == wanted && length <= kLongestBufferedName) {
      if (!readAt(jar, buffer + kCentralRecordBytes, at + kCentralRecordBytes, length)) break;
      if (nameMatches(buffer + kCentralRecordBytes, length, name, nameLength, anyCaseManifest))
        return buffer;
    }
    at += span;
  }
  vsDescriptor_memFree(env, buffer);
  return nullptr;
}

// Frees only the callback-mode block that findEntry allocated; in memory mode the header belongs
// to the archive.
void vsDescriptorJar_releaseEntry(OamsEnv* env, const OamsJar* jar, const uint8_t* header) {
  if (jar->fromCallback) vsDescriptor_memFree(env, const_cast<uint8_t*>(header));
}

// Returns −1 when the entry is missing or its size does not fit int32_t.
int32_t vsDescriptorJar_entrySize(OamsEnv* env, const OamsJar* jar, const char* name,
                                  int32_t nameLength, bool anyCaseManifest) {
  const uint8_t* header = vsDescriptorJar_findEntry(env, jar, name, nameLength, anyCaseManifest);
  if (header == nullptr) return -1;
  const int32_t size = vsDescriptorJar_entrySizeOf(header);
  vsDescriptorJar_releaseEntry(env, jar, header);
  return size;
}

int32_t vsDescriptorJar_entrySizeOf(const uint8_t* centralHeader) {
  const uint32_t size = readU32(centralHeader + kCentralUncompressedSize);
  return size <= 0x7FFFFFFFu ? static_cast<int32_t>(size) : -1;
}

// output must hold the entry's uncompressed size. On any failure it returns null, and output may
// already be partly written.
uint8_t* vsDescriptorJar_readEntry(OamsEnv* env, const OamsJar* jar, const uint8_t* centralHeader,
                                   uint8_t* output) {
  const uint32_t flags = readU16(centralHeader + kCentralFlags);
  const uint32_t method = readU16(centralHeader + kCentralMethod);
  const uint32_t crc = readU32(centralHeader + kCentralCrc);
  const uint32_t compressed = readU32(centralHeader + kCentralCompressedSize);
  const uint32_t size = readU32(centralHeader + kCentralUncompressedSize);
  const uint32_t localOffset = readU32(centralHeader + kCentralLocalOffset);
  // Entries with general-purpose flag bit 0 set, which marks encryption in ZIP, are refused.
  if ((flags & 1) != 0 || size > 0x7FFFFFFFu) return nullptr;
  const Layout layout = layoutOf(jar);
  // Local header and data lie in [archiveStart, directoryStart).
  const uint64_t room = layout.directoryStart - layout.archiveStart;
  // The local header's name and extra lengths, not the central ones, locate the data. Both the
  // header and the data must end at or before directoryStart.
  if (uint64_t{localOffset} + kLocalRecordBytes > room) return nullptr;
  uint8_t local[kLocalRecordBytes];
  if (!readAt(jar, local, layout.archiveStart + localOffset, kLocalRecordBytes)) return nullptr;
  const uint64_t dataStart = uint64_t{localOffset} + kLocalRecordBytes +
                             readU16(local + kLocalNameLength) + readU16(local + kLocalExtraLength);
  if (dataStart + compressed > room) return nullptr;
  const uint32_t dataOffset = layout.archiveStart + static_cast<uint32_t>(dataStart);
  bool ok;
  if (method == kMethodStored) {
    // Stored data must be exactly as long as the entry.
    ok = compressed == size && readAt(jar, output, dataOffset, size);
  } else if (method == kMethodDeflated) {
    ok = inflate(env, jar, dataOffset, compressed, output, size);
  } else {
    ok = false;
  }
  // The CRC is checked over the output for both methods.
  if (!ok || vsCrc32(output, size) != crc) return nullptr;
  return output;
}

// *length receives the entry's size, or −1, even when reading fails. The caller frees a non-null
// result with vsDescriptor_memFree.
uint8_t* vsDescriptorJar_extractManifest(OamsEnv* env, const OamsJar* jar, int32_t* length) {
  const uint8_t* header = vsDescriptorJar_findEntry(env, jar, nullptr, 0, true);
  const int32_t size = header != nullptr ? vsDescriptorJar_entrySizeOf(header) : -1;
  *length = size;
  uint8_t* result = nullptr;
  if (size >= 0 && sizesCanAgree(jar, header)) {
    auto* text = static_cast<uint8_t*>(vsDescriptor_memAlloc(env, static_cast<uint32_t>(size)));
    if (text != nullptr) {
      result = vsDescriptorJar_readEntry(env, jar, header, text);
      if (result == nullptr) vsDescriptor_memFree(env, text);
    }
  }
  if (header != nullptr) vsDescriptorJar_releaseEntry(env, jar, header);
  return result;
}

VsDescriptorCursor vsDescriptorJar_getDirectory(const OamsJar* jar) {
  // In callback mode the cursor is null, and vsDescriptorJar_nextEntry returns null on it at once.
  if (jar->fromCallback) return {nullptr, nullptr};
  return {vsWord_toPointer<const uint8_t>(jar->directoryStart),
          vsWord_toPointer<const uint8_t>(jar->directoryEnd)};
}

// Returns the entry's name, which is not NUL-terminated, and moves past the whole record. It
// returns null on a wrong signature, a short record, or a record that overruns the directory's
// end.
const char* vsDescriptorJar_nextEntry(VsDescriptorCursor* cursor, int32_t* nameLength) {
  const uint8_t* at = cursor->at;
  if (at == nullptr || at > cursor->end ||
      static_cast<size_t>(cursor->end - at) < kCentralRecordBytes ||
      readU32(at) != kCentralSignature)
    return nullptr;
  const uint32_t span = centralSpan(at);
  if (span > static_cast<size_t>(cursor->end - at)) return nullptr;
  *nameLength = static_cast<int32_t>(readU16(at + kCentralNameLength));
  cursor->at = at + span;
  return reinterpret_cast<const char*>(at + kCentralRecordBytes);
}
