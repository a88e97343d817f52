// The resource container of a suite (see rawfile.h).
#include "storage/rawfile.h"

#include <cstdio>
#include <cstring>

#include "storage/categories.h"
#include "storage/ojfs.h"
#include "storage/ojmsfile.h"
#include "storage/sdindex.h"
#include "storage/suitefiles.h"

namespace {

// Container layout: one count byte, then one 256-byte slot per entry, then each entry's data back
// to back in slot order. A slot holds the size (I32 at 0), the name (at 4), the data offset (I32
// at 204) and the extra bytes (208 to the end).
constexpr int32_t kSlotBytes = 256;
constexpr int32_t kSizeAt = 0;
constexpr int32_t kNameAt = 4;
constexpr int32_t kOffsetAt = 204;
constexpr int32_t kExtraAt = 208;
static_assert(kExtraAt + kOjmsRawExtraBytes == kSlotBytes);
constexpr int32_t kBlockBytes = 200;
// For an on-card suite, only entry 1, its JAD file, exists; it is read only up to kCardJadBytes.
constexpr int32_t kCardJadEntry = 1;
constexpr int32_t kCardJadBytes = 4096;

// The container being written.
struct RawWriter {
  // Set between ojms_createRaw and ojms_commitRaw or ojms_endRaw; -1 means no container is being
  // written. sizes keeps the sizes given to createRaw, and the entries' offsets are computed from
  // them.
  int32_t id;  // -1: none
  int32_t count;
  uint32_t sizes[kOjmsMaxRawEntries];
};
RawWriter gWriter = {-1, 0, {}};

// The slot of the last entry read.
struct RawEntry {
  // A one-slot cache keyed by suite id and index; -1 means empty. It is dropped when a container
  // of the same suite is created, committed or ended, and by ojms_discardRawCache.
  int32_t id;  // -1: none
  int32_t index;
  int32_t count;
  uint32_t size;
  uint32_t offset;
  char name[kOjmsRawNameBytes];
  uint8_t extra[kOjmsRawExtraBytes];
};
RawEntry gEntry = {-1, -1, 0, 0, 0, {}, {}};

bool cardSuiteInUse(int32_t id) { return ojms_isSdCardSuite(id) && ojms_isSdCardInUse(); }

int32_t cardJadUri(int32_t id, char* uri) {
  OjmsSuiteInfo record;
  if (ojms_readSdSuiteRecord(id, &record) != 0) return -1;
  const int32_t n = std::snprintf(uri, kOjfsUriBytes, "gfs://sd-card/java/%s.jad", record.directory);
  return n > 0 && n < kOjfsUriBytes ? 0 : ojms_fail(OJMS_ERR_PARAMETER);
}

bool readExactly(OjfsHandle h, void* buffer, int32_t count) { return ojfs_read(h, buffer, count) == count; }

// Opens a suite's container for reading; -1 (3) when it has none.
OjfsHandle openContainer(int32_t id) {
  char uri[kOjfsUriBytes];
  std::memcpy(uri, ojms_getSuiteFilePath(id, OJMS_KIND_RAW), sizeof uri);
  // An empty path means the suite has no container; any open failure is reported as
  // OJMS_ERR_NO_SUITE.
  const OjfsHandle h = uri[0] != '\0' ? ojfs_open(uri, OJFS_READ_EXISTING) : -1;
  return h >= 0 ? h : ojms_fail(OJMS_ERR_NO_SUITE);
}

// Fills the one-entry cache with slot i of an open container (read from its
// start): the count and the slots up to i come in one read.
int32_t readEntry(OjfsHandle h, int32_t id, int32_t i) {
  // The cache is emptied first, so a failure never leaves a stale or half-filled slot marked
  // valid.
  gEntry.id = -1;
  if (i < 0 || i >= kOjmsMaxRawEntries) return ojms_fail(OJMS_ERR_FILE);
  OjfsStat status{};
  const int64_t fileSize = ojfs_fstat(h, &status) == 0 ? static_cast<int64_t>(status.size) : -1;
  uint8_t head[1 + kSlotBytes * kOjmsMaxRawEntries];
  // For i = 2, 769 bytes are read: the count byte and slots 0 to 2.
  const int32_t wanted = 1 + kSlotBytes * (i + 1);
  const int32_t got = ojfs_read(h, head, wanted);
  const uint8_t count = got >= 1 ? head[0] : 0;
  const uint8_t* slot = head + 1 + kSlotBytes * i;
  // A short read (the file is too small), a count above the maximum, or an index at or beyond the
  // count fails.
  bool ok = got == wanted && count <= kOjmsMaxRawEntries && i < count;
  if (ok) {
    ojms_getField(slot, kSlotBytes, kSizeAt, OJMS_FIELD_I32, &gEntry.size, 0);
    ojms_getField(slot, kSlotBytes, kOffsetAt, OJMS_FIELD_I32, &gEntry.offset, 0);
    // The entry's data must lie inside the file, checked in 64 bits: in a file of 1000 bytes,
    // offset 900 with size 200 fails because 200 > 100.
    ok = fileSize >= 0 && fileSize <= 0x7fffffff && gEntry.offset <= static_cast<uint64_t>(fileSize) &&
         gEntry.size <= static_cast<uint64_t>(fileSize) - gEntry.offset;
  }
  if (!ok) return ojms_fail(OJMS_ERR_FILE);
  ojms_copyTextField(gEntry.name, slot + kNameAt, kOjmsRawNameBytes);
  std::memcpy(gEntry.extra, slot + kExtraAt, kOjmsRawExtraBytes);
  gEntry.id = id;
  gEntry.index = i;
  gEntry.count = count;
  return 0;
}

bool entryCached(int32_t id, int32_t i) { return gEntry.id == id && gEntry.index == i; }

// Fills the one-entry cache with slot i of the suite's container.
int32_t loadEntry(int32_t id, int32_t i) {
  // A cached slot needs no I/O.
  if (entryCached(id, i)) return 0;
  gEntry.id = -1;
  const OjfsHandle h = openContainer(id);
  if (h < 0) return -1;
  const int32_t result = readEntry(h, id, i);
  ojfs_close(h);
  return result;
}

}  // namespace

void ojms_discardRawCache() { gEntry.id = -1; }

int32_t ojms_createRaw(int32_t id, int32_t n, const uint32_t* sizes) {
  // gWriter.id is set first and reset on every failure path, so a failed create leaves no
  // container being written.
  gWriter.id = id;
  char temp[kOjfsUriBytes];
  std::memcpy(temp, ojms_getTempFilePath(id, OJMS_KIND_RAW), sizeof temp);
  // An out-of-range n also deletes any temporary already there.
  if (n < 0 || n > kOjmsMaxRawEntries) {
    ojfs_delete(temp);
    gWriter.id = -1;
    return ojms_fail(OJMS_ERR_FILE);
  }
  // Slots plus data in 64 bits: n = 2 with sizes 100 and 50 gives 512 + 150 = 662, and the file is
  // 663 bytes with the count byte. The limit keeps that total within int32.
  uint64_t total = static_cast<uint64_t>(kSlotBytes) * static_cast<uint64_t>(n);
  for (int32_t i = 0; i < n; ++i) total += sizes[i];
  if (total > 0x7fffffffu - 1) {
    gWriter.id = -1;
    return ojms_fail(OJMS_ERR_PARAMETER);
  }
  const OjfsHandle h = ojfs_open(temp, OJFS_CREATE_WRITE);
  if (h < 0) {
    gWriter.id = -1;
    return ojms_fail(OJMS_ERR_FILE);
  }
  const uint8_t count = static_cast<uint8_t>(n);
  bool ok = ojfs_write(h, &count, 1) == 1;
  static const uint8_t kZeros[kBlockBytes] = {};
  // The file is zero-filled in blocks of kBlockBytes, so the slot and data positions exist before
  // ojms_writeRawEntry seeks to them.
  for (uint64_t left = total; ok && left > 0;) {
    const int32_t block = left > kBlockBytes ? kBlockBytes : static_cast<int32_t>(left);
    ok = ojfs_write(h, kZeros, block) == block;
    left -= static_cast<uint64_t>(block);
  }
  ok = ok && ojfs_flush(h) == 0;
  ojfs_close(h);
  if (!ok) {
    ojfs_delete(temp);
    gWriter.id = -1;
    return ojms_fail(OJMS_ERR_FILE);
  }
  // The sizes are recorded only after the temporary has been fully written and flushed.
  gWriter.count = n;
  for (int32_t i = 0; i < n; ++i) gWriter.sizes[i] = sizes[i];
  if (gEntry.id == id) gEntry.id = -1;
  return 0;
}

int32_t ojms_writeRawEntry(int32_t i, const char* name, const void* data, const void* extra,
                           int32_t extraLength) {
  // Needs an active writer and an index below the count given to createRaw.
  if (gWriter.id < 0 || i < 0 || i >= gWriter.count || name == nullptr) return ojms_fail(OJMS_ERR_PARAMETER);
  if (std::strlen(name) >= static_cast<size_t>(kOjmsRawNameBytes)) return ojms_fail(OJMS_ERR_PARAMETER);
  uint8_t slot[kSlotBytes] = {};
  // Data offset = 1 + 256 * count + the sizes before i. With count 2 and sizes 100 and 50, entry 0
  // is at 513 and entry 1 at 613.
  uint32_t offset = 1 + kSlotBytes * static_cast<uint32_t>(gWriter.count);
  for (int32_t k = 0; k < i; ++k) offset += gWriter.sizes[k];
  ojms_putField(slot, kSlotBytes, kSizeAt, OJMS_FIELD_I32, &gWriter.sizes[i], 0);
  ojms_storeTextField(slot + kNameAt, name, kOjmsRawNameBytes);
  ojms_putField(slot, kSlotBytes, kOffsetAt, OJMS_FIELD_I32, &offset, 0);
  // Extra is cut to kOjmsRawExtraBytes; the rest of the area stays zero.
  if (extra != nullptr && extraLength > 0) {
    std::memcpy(slot + kExtraAt, extra,
                static_cast<size_t>(extraLength > kOjmsRawExtraBytes ? kOjmsRawExtraBytes : extraLength));
  }
  const OjfsHandle h = ojfs_open(ojms_getTempFilePath(gWriter.id, OJMS_KIND_RAW), OJFS_WRITE_EXISTING);
  if (h < 0) return ojms_fail(OJMS_ERR_FILE);
  const int32_t size = static_cast<int32_t>(gWriter.sizes[i]);
  // Writes the slot at 1 + 256 * i, then the data at its offset. A size of 0 writes no data, and
  // data may then be null.
  const bool ok = ojfs_seek(h, 1 + kSlotBytes * i, 0) >= 0 && ojfs_write(h, slot, kSlotBytes) == kSlotBytes &&
                  ojfs_seek(h, static_cast<int32_t>(offset), 0) >= 0 &&
                  (size == 0 || (data != nullptr && ojfs_write(h, data, size) == size)) && ojfs_flush(h) == 0;
  ojfs_close(h);
  return ok ? 0 : ojms_fail(OJMS_ERR_FILE);
}

int32_t ojms_commitRaw(int32_t flag) {
  if (gWriter.id < 0) return ojms_fail(OJMS_ERR_FILE);
  char temp[kOjfsUriBytes];
  std::memcpy(temp, ojms_getTempFilePath(gWriter.id, OJMS_KIND_RAW), sizeof temp);
  int32_t result = 0;
  // Flag 1 renames the temporary over the suite's container; any other flag deletes the temporary
  // if it exists. Either way the writer ends and this suite's cached slot is dropped.
  if (flag == 1) {
    char raw[kOjfsUriBytes];
    std::memcpy(raw, ojms_getSuiteFilePath(gWriter.id, OJMS_KIND_RAW), sizeof raw);
    if (raw[0] == '\0' || ojfs_rename(temp, raw) != 0) result = ojms_fail(OJMS_ERR_FILE);
  } else if (ojms_fileSize(temp) >= 0) {
    ojfs_delete(temp);
  }
  if (gEntry.id == gWriter.id) gEntry.id = -1;
  gWriter.id = -1;
  return result;
}

int32_t ojms_endRaw() {
  // Ends writing without renaming or deleting the temporary.
  if (gWriter.id < 0) return ojms_fail(OJMS_ERR_FILE);
  if (gEntry.id == gWriter.id) gEntry.id = -1;
  gWriter.id = -1;
  return 0;
}

int32_t ojms_getRawCount(int32_t id) {
  // An on-card suite in use always counts one entry.
  if (cardSuiteInUse(id)) return 1;
  if (gEntry.id == id) return gEntry.count;
  char uri[kOjfsUriBytes];
  std::memcpy(uri, ojms_getSuiteFilePath(id, OJMS_KIND_RAW), sizeof uri);
  uint8_t count = 0;
  // Reads only the count byte.
  if (uri[0] == '\0' || ojms_readFileHead(uri, &count, 1) != 1) return ojms_fail(OJMS_ERR_NO_SUITE);
  return count <= kOjmsMaxRawEntries ? count : ojms_fail(OJMS_ERR_FILE);
}

int32_t ojms_findRawEntry(int32_t id, const char* name) {
  if (cardSuiteInUse(id)) return ojms_fail(OJMS_ERR_FILE);
  const OjfsHandle h = openContainer(id);
  if (h < 0) return -1;
  uint8_t count = 0;
  int32_t found = -1;
  if (readExactly(h, &count, 1) && count <= kOjmsMaxRawEntries) {
    // The slots in one read; a name cut by the file's end ends the search.
    uint8_t slots[kSlotBytes * kOjmsMaxRawEntries];
    const int32_t got = ojfs_read(h, slots, kSlotBytes * count);
    // The loop also stops once a slot's name would run past the bytes read. With got = 300, slot
    // 0's name ends at 204 and is checked; slot 1 would end at 460, so the search stops.
    for (int32_t i = 0; i < count && found < 0 && kSlotBytes * i + kNameAt + kOjmsRawNameBytes <= got; ++i) {
      char text[kOjmsRawNameBytes];
      ojms_copyTextField(text, slots + kSlotBytes * i + kNameAt, kOjmsRawNameBytes);
      if (std::strcmp(text, name) == 0) found = i;
    }
  }
  ojfs_close(h);
  // A name that is not found gives -1 with OJMS_ERR_FILE.
  return found >= 0 ? found : ojms_fail(OJMS_ERR_FILE);
}

int32_t ojms_getRawEntrySize(int32_t id, int32_t i) {
  if (cardSuiteInUse(id)) {
    char uri[kOjfsUriBytes];
    // Only entry 1 exists; its size is the JAD file's size.
    if (i != kCardJadEntry || cardJadUri(id, uri) != 0) return ojms_fail(OJMS_ERR_FILE);
    const int32_t size = ojms_fileSize(uri);
    return size >= 0 ? size : ojms_fail(OJMS_ERR_FILE);
  }
  if (loadEntry(id, i) != 0) return -1;
  return static_cast<int32_t>(gEntry.size);
}

int32_t ojms_readRawEntry(int32_t id, int32_t i, void* buffer, int32_t length) {
  if (length < 0 || buffer == nullptr) return ojms_fail(OJMS_ERR_PARAMETER);
  int32_t offset = 0;
  int32_t count = 0;
  OjfsHandle h = -1;
  if (cardSuiteInUse(id)) {
    char uri[kOjfsUriBytes];
    if (i != kCardJadEntry || cardJadUri(id, uri) != 0) return ojms_fail(OJMS_ERR_FILE);
    count = ojms_fileSize(uri);
    // A JAD that does not fit in the buffer or in kCardJadBytes fails rather than being cut short.
    if (count < 0 || count > length || count > kCardJadBytes) return ojms_fail(OJMS_ERR_FILE);
    h = ojfs_open(uri, OJFS_READ_EXISTING);
    if (h < 0) return ojms_fail(OJMS_ERR_NO_SUITE);
  } else {
    // One open serves the slot (unless cached) and the data.
    const bool cached = entryCached(id, i);
    // The cache state is taken before opening. On a miss, readEntry reads the slot from the file's
    // start through this same handle; on a hit, only the data is read.
    h = openContainer(id);
    if (h < 0) return -1;
    if (!cached && readEntry(h, id, i) != 0) {
      ojfs_close(h);
      return -1;
    }
    offset = static_cast<int32_t>(gEntry.offset);
    // A container entry longer than the buffer is cut to length, unlike the card's JAD.
    count = gEntry.size <= static_cast<uint32_t>(length) ? static_cast<int32_t>(gEntry.size) : length;
  }
  const bool ok = ojfs_seek(h, offset, 0) >= 0 && readExactly(h, buffer, count);
  ojfs_close(h);
  return ok ? count : ojms_fail(OJMS_ERR_FILE);
}

int32_t ojms_getRawEntryName(int32_t id, int32_t i, char* buffer, int32_t length) {
  if (cardSuiteInUse(id) || length <= 0 || loadEntry(id, i) != 0) return -1;
  // The name is cut to length - 1 characters and always terminated.
  const size_t n = strnlen(gEntry.name, static_cast<size_t>(length - 1));
  std::memcpy(buffer, gEntry.name, n);
  buffer[n] = '\0';
  return 0;
}

int32_t ojms_getRawEntryExtra(int32_t id, int32_t i, void* buffer, int32_t length) {
  if (cardSuiteInUse(id) || length < 0 || loadEntry(id, i) != 0) return -1;
  // At most kOjmsRawExtraBytes are copied; a length of 0 copies nothing.
  std::memcpy(buffer, gEntry.extra,
              static_cast<size_t>(length > kOjmsRawExtraBytes ? kOjmsRawExtraBytes : length));
  return 0;
}
