// The storage-card index and its scan (see sdindex.h).
#include "storage/sdindex.h"

#include <cstdlib>
#include <cstring>

#include "storage/categories.h"
#include "storage/ojfs.h"
#include "storage/ojmsfile.h"
#include "storage/ojmstext.h"
#include "storage/roots.h"

// The storage-card index file: a header of kOjmsHeaderBytes, then pages of kOjmsPageBytes, each
// holding kOjmsSlotsPerPage entry slots of kOjmsSlotBytes; page p starts at kOjmsHeaderBytes + p *
// kOjmsPageBytes.
const char kOjmsSdIndexUri[] = "gfs://sd-card/java/suites.idx";

namespace {

// Header offsets of two u16 fields: the number of pages the index holds (13) and the number of
// entries appended so far (15).
constexpr int32_t kPageCountAt = 13;
constexpr int32_t kEntryCountAt = 15;
constexpr char kCardDirectory[] = "gfs://sd-card/java/";
constexpr int32_t kJadBytes = 4096;

// Entry fields.
constexpr int32_t kName = 0;
// Slot layout: name, vendor and base name are text fields of 64 bytes and the version one of 16;
// domain, category and MIDlet count are single bytes; the JAR size is an I32 at 210, and the
// protected flag sits at 215.
constexpr int32_t kVendor = 64;
constexpr int32_t kVersion = 128;
constexpr int32_t kBase = 144;
constexpr int32_t kDomain = 208;
constexpr int32_t kCategory = 209;
constexpr int32_t kJarSize = 210;
constexpr int32_t kMidlets = 214;
constexpr int32_t kProtected = 215;
static_assert(kProtected + 1 <= kOjmsSlotBytes);

// One cached page plus the header it was read with; dirty means either has changed in memory since
// the last load or write-back.
struct CardCache {
  uint8_t header[kOjmsHeaderBytes];
  uint8_t page[kOjmsPageBytes];
  int32_t cachedPage;  // -1: none
  bool dirty;
};
// Nothing is cached at first, so the first query loads page 0 from the file.
CardCache gCard = {{}, {}, -1, false};

uint32_t headerU16(int32_t at) {
  uint32_t value = 0;
  ojms_getField(gCard.header, kOjmsHeaderBytes, at, OJMS_FIELD_U16, &value, 0);
  return value;
}
void setHeaderU16(int32_t at, uint32_t value) {
  ojms_putField(gCard.header, kOjmsHeaderBytes, at, OJMS_FIELD_U16, &value, 0);
}
int32_t pageCount() { return static_cast<int32_t>(headerU16(kPageCountAt)); }
int32_t entryCount() { return static_cast<int32_t>(headerU16(kEntryCountAt)); }
uint8_t* entryOf(int32_t slot) { return gCard.page + slot * kOjmsSlotBytes; }

// Rewrites the whole index: the existing file is read, the header and the cached page are laid
// over it, and the result is written back. With cachedPage 2 the length is header + 3 pages and
// the page lands at header + 2 pages. The size is the larger of the file and that length, so a new
// page grows the file and later pages are kept; with no file, calloc leaves the other pages zero.
int32_t writeBack() {
  const int32_t length = kOjmsHeaderBytes + (gCard.cachedPage + 1) * kOjmsPageBytes;
  const int32_t existing = ojms_fileSize(kOjmsSdIndexUri);
  const int32_t total = existing > length ? existing : length;
  auto* file = static_cast<uint8_t*>(std::calloc(static_cast<size_t>(total), 1));
  if (file == nullptr) return ojms_fail(OJMS_ERR_FILE);
  int32_t result = -1;
  if (existing <= 0 || ojms_readFileHead(kOjmsSdIndexUri, file, existing) == existing) {
    std::memcpy(file, gCard.header, kOjmsHeaderBytes);
    std::memcpy(file + length - kOjmsPageBytes, gCard.page, kOjmsPageBytes);
    result = ojms_writeWholeFile(kOjmsSdIndexUri, file, total);
  } else {
    ojms_setLastError(OJMS_ERR_FILE);
  }
  std::free(file);
  // dirty is cleared only on a successful write, so a failure keeps the changes for a later try.
  if (result == 0) gCard.dirty = false;
  return result;
}

// Decodes a slot into record, zeroed first so fields the slot lacks stay zero; the MIDlet count is
// clamped to kOjmsMaxMidlets.
void fillRecord(int32_t id, const uint8_t* entry, OjmsSuiteInfo* record) {
  std::memset(record, 0, sizeof *record);
  record->id = id;
  ojms_copyTextField(record->name, entry + kName, 64);
  ojms_copyTextField(record->vendor, entry + kVendor, 64);
  ojms_copyTextField(record->version, entry + kVersion, 16);
  ojms_copyTextField(record->directory, entry + kBase, 64);
  record->domain = entry[kDomain];
  record->category = entry[kCategory];
  ojms_getField(entry, kOjmsSlotBytes, kJarSize, OJMS_FIELD_I32, &record->jarSize, 0);
  record->midletCount = entry[kMidlets] > kOjmsMaxMidlets ? kOjmsMaxMidlets : entry[kMidlets];
  ojms_getField(entry, kOjmsSlotBytes, kProtected, OJMS_FIELD_BOOL, &record->protectedContent, 0);
}

// Entries of a page: 15, the last page the rest, never past the count.
int32_t entriesOnPage(int32_t page) {
  // With 32 entries and 15 per page: page 0 gives 15, page 2 gives 2, and page 3 gives 0 because
  // rest is -13.
  const int32_t rest = entryCount() - page * kOjmsSlotsPerPage;
  return rest < 0 ? 0 : rest > kOjmsSlotsPerPage ? kOjmsSlotsPerPage : rest;
}

// Writes a dirty cached page back before loading another; if that write fails, the old page stays
// cached and dirty, so its changes are not lost.
int32_t switchTo(int32_t page) {
  if (gCard.cachedPage == page) return 0;
  if (gCard.cachedPage >= 0 && gCard.dirty && writeBack() != 0) return -1;
  return ojms_loadSdIndexPage(page);
}

// Indexes one card .jad (its full URI) when its .jar lies beside it.
int32_t addCardSuite(const char* jadUri, bool protectedContent) {
  const char* slash = std::strrchr(jadUri, '/');
  const char* base = slash != nullptr ? slash + 1 : jadUri;
  // The caller passes only names ending in ".jad", so this drops the suffix: "game.jad" keeps
  // "game", which readCardJad later turns back into the .jad's card URI.
  const size_t baseLength = std::strlen(base) - 4;
  OjmsSuiteInfo record{};
  // The base name must leave room for the NUL; record is zero-initialised, so the copy stays
  // terminated.
  if (baseLength >= sizeof record.directory) return ojms_fail(OJMS_ERR_PARAMETER);
  std::memcpy(record.directory, base, baseLength);
  char jad[kJadBytes];
  const int32_t length = ojms_readBoundedFile(jadUri, reinterpret_cast<uint8_t*>(jad), kJadBytes);
  if (length < 0) return -1;
  char jarSize[16];
  // All four attributes are required; a .jad missing any of them is not indexed.
  if (ojms_getAttribute(jad, length, "MIDlet-Name", record.name, sizeof record.name, true) != 0 ||
      ojms_getAttribute(jad, length, "MIDlet-Version", record.version, sizeof record.version, true) != 0 ||
      ojms_getAttribute(jad, length, "MIDlet-Vendor", record.vendor, sizeof record.vendor, true) != 0 ||
      ojms_getAttribute(jad, length, "MIDlet-Jar-Size", jarSize, sizeof jarSize, true) != 0) {
    return ojms_fail(OJMS_ERR_FILE);
  }
  char* end = nullptr;
  const unsigned long value = std::strtoul(jarSize, &end, 10);
  // The size must be a whole decimal string within int32 range: "12345" passes, while "12k" and ""
  // are refused.
  if (end == jarSize || *end != '\0' || value > 0x7fffffffUL) return ojms_fail(OJMS_ERR_FILE);
  record.jarSize = static_cast<uint32_t>(value);
  // Counts MIDlet-1, MIDlet-2 and so on, each key with a single digit, stopping at the first
  // absent key, so the count is the length of the unbroken run.
  for (int32_t m = 1; m <= kOjmsMaxMidlets; ++m) {
    char key[16];
    std::memcpy(key, "MIDlet-", 7);
    key[7] = static_cast<char>('0' + m);
    key[8] = '\0';
    if (ojms_findKey(jad, key, length) < 0) break;
    record.midletCount = static_cast<uint32_t>(m);
  }
  record.category = 2;
  record.protectedContent = protectedContent ? 1 : 0;
  int32_t id = -1;
  // The new id is not used here: ids follow the order in which suites are appended.
  return ojms_appendSdSuite(&record, &id);
}

}  // namespace

// Card ids form a contiguous range; an id is kOjmsFirstCardSuite plus the entry's position in the
// index.
bool ojms_isSdCardSuite(int32_t id) {
  return id >= kOjmsFirstCardSuite && id < kOjmsFirstCardSuite + kOjmsCardSuites;
}

// With a page cached, the same page is a no-op and page == pageCount() adds a fresh zeroed page in
// memory only, raising the page count and marking it dirty. A page past that, or one whose first
// slot reaches kOjmsCardSuites, is refused. Nothing here writes back the cached page, which the
// new page overwrites, so callers holding changes go through switchTo.
int32_t ojms_loadSdIndexPage(int32_t page) {
  if (gCard.cachedPage >= 0) {
    if (gCard.cachedPage == page) return 0;
    if (page < 0 || page > pageCount() || page * kOjmsSlotsPerPage >= kOjmsCardSuites) {
      return ojms_fail(OJMS_ERR_FILE);
    }
    if (page == pageCount()) {
      std::memset(gCard.page, 0, sizeof gCard.page);
      setHeaderU16(kPageCountAt, static_cast<uint32_t>(page + 1));
      gCard.cachedPage = page;
      gCard.dirty = true;
      return 0;
    }
  }
  // The uncached path and the load of an existing page both read from the file; a page past the
  // file's end fails as a short read.
  if (page < 0) return ojms_fail(OJMS_ERR_FILE);
  const OjfsHandle h = ojfs_open(kOjmsSdIndexUri, OJFS_READ_EXISTING);
  if (h < 0) return ojms_fail(OJMS_ERR_FILE);
  uint8_t header[kOjmsHeaderBytes];
  uint8_t data[kOjmsPageBytes];
  const bool ok = ojfs_read(h, header, kOjmsHeaderBytes) == kOjmsHeaderBytes &&
                  ojfs_seek(h, kOjmsHeaderBytes + page * kOjmsPageBytes, 0) >= 0 &&
                  ojfs_read(h, data, kOjmsPageBytes) == kOjmsPageBytes;
  ojfs_close(h);
  if (!ok) return ojms_fail(OJMS_ERR_FILE);
  // The cache is replaced only after both reads succeed, so a failure leaves it as it was.
  std::memcpy(gCard.header, header, sizeof header);
  std::memcpy(gCard.page, data, sizeof data);
  gCard.cachedPage = page;
  gCard.dirty = false;
  return 0;
}

int32_t ojms_flushSdIndexPage() {
  if (gCard.cachedPage < 0 || !gCard.dirty) return 0;
  return writeBack();
}

// Drops the cache without writing it, then loads page 0. An all-zero index, as written by the
// scan, has page count 0; it is set to 1 so page 0 counts as existing, and the change stays dirty
// until a flush.
int32_t ojms_initSdIndex() {
  gCard.cachedPage = -1;
  gCard.dirty = false;
  if (ojms_loadSdIndexPage(0) != 0) return -1;
  if (pageCount() == 0) {
    setHeaderU16(kPageCountAt, 1);
    gCard.dirty = true;
  }
  return 0;
}

// Position, page and slot all come from the entry count: with 15 entries the new one goes to page
// 1, slot 0, and switchTo adds that page. The raised count and the slot reach the file only on a
// later write-back.
int32_t ojms_appendSdSuite(const OjmsSuiteInfo* record, int32_t* id) {
  const int32_t position = entryCount();
  if (position >= kOjmsCardSuites) return ojms_fail(OJMS_ERR_FILE);
  const int32_t page = position / kOjmsSlotsPerPage;
  if (switchTo(page) != 0) return -1;
  uint8_t* entry = entryOf(position % kOjmsSlotsPerPage);
  std::memset(entry, 0, kOjmsSlotBytes);
  ojms_storeTextField(entry + kName, record->name, 64);
  ojms_storeTextField(entry + kVendor, record->vendor, 64);
  ojms_storeTextField(entry + kVersion, record->version, 16);
  ojms_storeTextField(entry + kBase, record->directory, 64);
  entry[kDomain] = static_cast<uint8_t>(record->domain);
  entry[kCategory] = static_cast<uint8_t>(record->category);
  ojms_putField(entry, kOjmsSlotBytes, kJarSize, OJMS_FIELD_I32, &record->jarSize, 0);
  entry[kMidlets] = static_cast<uint8_t>(record->midletCount);
  ojms_putField(entry, kOjmsSlotBytes, kProtected, OJMS_FIELD_BOOL, &record->protectedContent, 0);
  setHeaderU16(kEntryCountAt, static_cast<uint32_t>(position + 1));
  gCard.dirty = true;
  *id = kOjmsFirstCardSuite + position;
  return 0;
}

int32_t ojms_getSdSuiteCount() {
  // Loaded lazily so the header's counts are known.
  if (gCard.cachedPage < 0 && ojms_loadSdIndexPage(0) != 0) return -1;
  return entryCount();
}

// records must have room for every entry. Walking the pages moves the cache, writing back dirty
// pages on the way, and leaves the last page cached.
int32_t ojms_listSdSuites(OjmsSuiteInfo* records) {
  if (gCard.cachedPage < 0 && ojms_loadSdIndexPage(0) != 0) return -1;
  int32_t count = 0;
  const int32_t pages = pageCount();
  // Also stops at the first page whose first slot would be past the card-suite limit.
  for (int32_t page = 0; page < pages && page * kOjmsSlotsPerPage < kOjmsCardSuites; ++page) {
    if (switchTo(page) != 0) return -1;
    const int32_t entries = entriesOnPage(page);
    for (int32_t slot = 0; slot < entries; ++slot) {
      fillRecord(kOjmsFirstCardSuite + page * kOjmsSlotsPerPage + slot, entryOf(slot), &records[count++]);
    }
  }
  return count;
}

int32_t ojms_readSdSuiteRecord(int32_t id, OjmsSuiteInfo* record) {
  if (gCard.cachedPage < 0 && ojms_loadSdIndexPage(0) != 0) return -1;
  const int32_t index = id - kOjmsFirstCardSuite;
  // The index must refer to an entry already appended.
  if (index < 0 || index >= entryCount() || index >= kOjmsCardSuites) return ojms_fail(OJMS_ERR_NO_SUITE);
  if (switchTo(index / kOjmsSlotsPerPage) != 0) return -1;
  fillRecord(id, entryOf(index % kOjmsSlotsPerPage), record);
  return 0;
}

int32_t ojms_findSdSuite(const char* name, const char* vendor) {
  if (gCard.cachedPage < 0 && ojms_loadSdIndexPage(0) != 0) return -1;
  const int32_t pages = pageCount();
  for (int32_t page = 0; page < pages && page * kOjmsSlotsPerPage < kOjmsCardSuites; ++page) {
    if (switchTo(page) != 0) return -1;
    const int32_t entries = entriesOnPage(page);
    for (int32_t slot = 0; slot < entries; ++slot) {
      OjmsSuiteInfo record;
      // Only name and vendor are compared, so the id passed is irrelevant; the match is byte-exact
      // and the first one in index order wins.
      fillRecord(0, entryOf(slot), &record);
      if (std::strcmp(record.name, name) == 0 && std::strcmp(record.vendor, vendor) == 0) {
        return kOjmsFirstCardSuite + page * kOjmsSlotsPerPage + slot;
      }
    }
  }
  return ojms_fail(OJMS_ERR_NO_SUITE);
}

int32_t ojms_syncSdIndex() { return ojms_flushSdIndexPage(); }

int32_t ojms_scanSdCard() {
  if (ojms_fileSize(kOjmsSdIndexUri) >= 0 && ojfs_delete(kOjmsSdIndexUri) != 0)
    return ojms_fail(OJMS_ERR_FILE);
  static const uint8_t kEmpty[kOjmsHeaderBytes + kOjmsPageBytes] = {};
  if (ojms_writeWholeFile(kOjmsSdIndexUri, kEmpty, sizeof kEmpty) != 0) return -1;
  if (ojms_initSdIndex() != 0) return -1;
  const int32_t dir = ojfs_opendir(kCardDirectory);
  if (dir < 0) return ojms_fail(OJMS_ERR_FILE);
  int32_t added = 0;
  while (const OjfsDirEntry* entry = ojfs_readdir(dir)) {
    const char* name = entry->name;
    const size_t length = std::strlen(name);
    // Skips names shorter than ".jad", names too long for the sibling buffer, and other suffixes.
    if (length < 4 || length >= kOjfsUriBytes || std::strcmp(name + length - 4, ".jad") != 0) continue;
    char sibling[kOjfsUriBytes];
    std::memcpy(sibling, name, length + 1);
    // Swaps the last four characters in place, keeping the NUL from the copy: "a.jad" becomes
    // "a.jar" and then "a.jam".
    std::memcpy(sibling + length - 4, ".jar", 4);
    if (ojms_fileSize(sibling) < 0) continue;
    std::memcpy(sibling + length - 4, ".jam", 4);
    const bool protectedContent = ojms_fileSize(sibling) >= 0;
    // A .jad that fails to index skips only that suite.
    if (addCardSuite(name, protectedContent) == 0) ++added;
  }
  ojfs_closedir(dir);
  // With no suite added, the empty index written above stays on the card and the in-memory page
  // count is not flushed.
  if (added == 0) return -1;
  return ojms_flushSdIndexPage();
}

void ojms_sdCardInserted() {
  // The card is marked in use only when the scan added at least one suite and flushed the index.
  ojms_setSdCardInUse(ojms_scanSdCard() == 0);
  ojfs_loadRootOverrides();
}

void ojms_sdCardRemoved() {
  ojms_setSdCardInUse(false);
  ojfs_loadRootOverrides();
}
