// The MIDlet list and the start record (see ojms_list.h).
#include "port/host/ojms_list.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string>

#include "ce/base/codepage.h"
#include "ce/substrate/low_memory.h"
#include "ce/substrate/vm_word.h"
#include "port/kjava_gfx/devcodec/cvo_image.h"
#include "port/midp20_permission.h"
#include "port/support/tracefile.h"
#include "storage/categories.h"
#include "storage/ojfs.h"
#include "storage/policy.h"
#include "storage/rawfile.h"
#include "storage/roots.h"
#include "storage/suitefiles.h"
#include "storage/suitestore.h"

namespace {

// The icon side in pixels, the raw entry that holds the JAD, and the JAD property number of the
// icon attribute.
constexpr int32_t kIconSide = 16;
constexpr int32_t kJadEntry = 1;
constexpr int32_t kMidletIconAttribute = 33;

// Filled by BuildMidletList and read by the lookups; gCategories is only scratch space for the
// category listing.
std::vector<OjmsSuiteInfo> gList;
std::vector<OjmsCategoryEntry> gCategories;

// The sources of the last start record.
OjfsHandle gJar = -1;
uint8_t* gJad = nullptr;
bool gDomainLoaded = false;
bool gStatesLoaded = false;

// Each source is guarded by its own flag or sentinel, so a second call, or a call with nothing
// loaded, does nothing.
void releaseSources() {
  if (gJar >= 0) ojfs_close(gJar);
  gJar = -1;
  std::free(gJad);
  gJad = nullptr;
  if (gStatesLoaded) JkMidp20PermissionFiniStates();
  gStatesLoaded = false;
  if (gDomainLoaded) ojms_unloadDomain();
  gDomainLoaded = false;
}

// A low copy of `bytes` bytes plus a terminator, or null.
char* lowCopy(const void* data, size_t bytes) {
  // One extra byte holds the terminator, so a zero-length copy is a valid empty string.
  auto* copy = static_cast<char*>(vsLow_alloc(bytes + 1));
  if (copy == nullptr) return nullptr;
  if (bytes != 0) std::memcpy(copy, data, bytes);
  copy[bytes] = '\0';
  return copy;
}

// Init has started the storage and no Uninit has ended it since.
std::atomic<bool> gStorageStarted{false};

void freeRecord(JKT_MIDP_Application* record) {
  if (record == nullptr) return;
  vsLow_free(const_cast<char*>(record->className.get()));
  vsLow_free(const_cast<uint8_t*>(record->jadAddr.get()));
  vsLow_free(record);
}

}  // namespace

int cOjmsList::Init() {
  // Started before: ended first, so that the storage is read anew (another
  // program may have changed it meanwhile).
  if (gStorageStarted.exchange(false)) ojms_fini();
  ojfs_loadRootOverrides();
  if (ojms_init() != 0) {
    TraceStringA("ojms_init failed\n");
    return 0;
  }
  // Set only after a successful start, so after a failed Init the next Init has nothing to end.
  gStorageStarted = true;
  return 1;
}

int cOjmsList::Uninit() {
  TraceStringA("cOjmsList::Uninit\n");
  // Cleared even when ojms_fini fails, so the next Init does not end the storage again.
  gStorageStarted = false;
  return ojms_fini() == 0 ? 1 : 0;
}

// With no categories the previous list is kept. Otherwise it is rebuilt from scratch; a category
// whose count or listing fails adds nothing while the others still do, and the listed count is
// capped at the slots allocated.
void cOjmsList::BuildMidletList() {
  const int32_t n = ojms_getCategoryCount();
  if (n <= 0) return;
  gCategories.assign(kOjmsCategorySlots, OjmsCategoryEntry{});
  const int32_t listed = ojms_getCategoryList(gCategories.data());
  gList.clear();
  for (int32_t c = 0; c < std::min(listed, kOjmsCategorySlots); ++c) {
    const int32_t slot = static_cast<int32_t>(gCategories[static_cast<size_t>(c)].slot);
    const int32_t count = ojms_getSuiteCount(slot);
    if (count <= 0) continue;
    std::vector<OjmsSuiteInfo> records(static_cast<size_t>(count));
    if (ojms_getSuiteList(slot, records.data(), 0) != 0) continue;
    gList.insert(gList.end(), records.begin(), records.end());
  }
}

int32_t cOjmsList::count() { return static_cast<int32_t>(gList.size()); }

int cOjmsList::GetMidletByIndex(int32_t index, OjmsSuiteInfo* out) {
  if (index < 0 || index >= count()) return 0;
  *out = gList[static_cast<size_t>(index)];
  return 1;
}

// The first match wins, which is the copy from the earliest category.
int cOjmsList::GetMidletById(int32_t suite, OjmsSuiteInfo* out) {
  for (const OjmsSuiteInfo& s : gList)
    if (static_cast<int32_t>(s.id) == suite) {
      *out = s;
      return 1;
    }
  return 0;
}

// Both texts are converted to UTF-8 once. Stored fields may fill their arrays without a
// terminator, so strnlen bounds each length, and lengths are compared before bytes.
int32_t cOjmsList::FindMidletByNameVendor(const char16_t* name, const char16_t* vendor) {
  const std::string n = vsCeCodepage_utf8(name);
  const std::string v = vsCeCodepage_utf8(vendor);
  for (size_t i = 0; i < gList.size(); ++i) {
    const OjmsSuiteInfo& s = gList[i];
    if (strnlen(s.vendor, sizeof s.vendor) == v.size() && std::memcmp(s.vendor, v.data(), v.size()) == 0 &&
        strnlen(s.name, sizeof s.name) == n.size() && std::memcmp(s.name, n.data(), n.size()) == 0)
      return static_cast<int32_t>(i);
  }
  return -1;
}

// The MIDlet's own icon is tried first; a size below 1 falls back to the icon attribute, which
// names a raw entry. A short read frees the buffer, so out is empty whenever 0 is returned.
int cOjmsList::ReadMidletIcon(int32_t suite, int32_t midlet, cByteBuf* out) {
  const int32_t size = ojms_getMidletIconSize(suite, midlet);
  if (size >= 1) {
    if (out->Assign(static_cast<uint32_t>(size), nullptr) == nullptr) return 0;
    if (ojms_getMidletIcon(suite, midlet, out->data, size) != size) {
      out->Free();
      return 0;
    }
    return 1;
  }
  OjmsAttribute attribute{};
  if (ojms_getJadProperty(suite, kMidletIconAttribute, &attribute) != 0 || attribute.value[0] == '\0')
    return 0;
  const int32_t entry = ojms_findRawEntry(suite, attribute.value);
  const int32_t bytes = entry < 0 ? -1 : ojms_getRawEntrySize(suite, entry);
  if (bytes < 1 || out->Assign(static_cast<uint32_t>(bytes), nullptr) == nullptr) return 0;
  if (ojms_readRawEntry(suite, entry, out->data, bytes) != bytes) {
    out->Free();
    return 0;
  }
  return 1;
}

HBITMAP cOjmsList::LoadMidletIcon(int32_t suite, int32_t midlet, HDC dc) {
  cByteBuf bytes;
  if (!ReadMidletIcon(suite, midlet, &bytes)) return nullptr;
  CVOImage image;
  HBITMAP bitmap = nullptr;
  if (image.Load(dc, bytes.data, bytes.size) == 1) {
    // The longer side is set to 16 and the other is passed as kNotGiven, so a 32 x 16 image is
    // given only width 16.
    const bool wide = image.width() >= image.height();
    bitmap = image.CreateScaledBitmap(wide ? kIconSide : CVOImage::kNotGiven,
                                      wide ? CVOImage::kNotGiven : kIconSide, kIconSide, kIconSide);
  }
  bytes.Free();
  return bitmap;
}

int GetBitmapSize(HBITMAP bitmap, int32_t* width, int32_t* height) {
  BITMAP info{};
  if (bitmap == nullptr || GetObjectW(bitmap, sizeof info, &info) == 0) return 0;
  *width = info.bmWidth;
  *height = info.bmHeight;
  return 1;
}

// Serves the VM's JAR reads from the handle opened by VmPrepareStartRecord, seeking to the offset
// on each call; negative arguments or no open JAR answer -1.
int32_t VmJarRead(void* buffer, int32_t offset, int32_t length) {
  if (gJar < 0 || offset < 0 || length < 0 || ojfs_seek(gJar, offset, 0) != 0) return -1;
  return ojfs_read(gJar, buffer, length);
}

// A -1 for either argument is refused before the previous sources are released, so the last start
// stays intact; every other call releases them first.
JKT_MIDP_Application* VmPrepareStartRecord(int32_t suite, int32_t midlet) {
  if (suite == -1 || midlet == -1) return nullptr;
  releaseSources();
  OjmsSuiteInfo info;
  if (midlet < 0 || !cOjmsList::GetMidletById(suite, &info)) return nullptr;
  OjmsJdxHeader header{};
  OjmsMidletInfo entry{};
  // The JDX is closed before the result is checked, so every path past here has it closed; the
  // index must be below the header's entry count.
  if (ojms_openJdx(suite) != 0) return nullptr;
  const bool described = ojms_getJdxHeader(&header) == 0 &&
                         midlet < static_cast<int32_t>(header.entryCount) &&
                         ojms_getJdxMidlet(midlet, &entry) == 0;
  ojms_closeJdx(0);
  if (!described) return nullptr;

  const int32_t jadSize = ojms_getRawEntrySize(suite, kJadEntry);
  if (jadSize < 0) return nullptr;
  // The JAD is read into a malloc'd buffer kept as a source, then copied into low memory for the
  // record.
  gJad = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(jadSize) + 1));
  if (gJad == nullptr || ojms_readRawEntry(suite, kJadEntry, gJad, jadSize) != jadSize) {
    releaseSources();
    return nullptr;
  }
  gJar = ojfs_open(header.jarUri, OJFS_READ_EXISTING);
  OjfsStat status{};
  if (gJar < 0 || ojfs_fstat(gJar, &status) != 0) {
    releaseSources();
    return nullptr;
  }

  // From here on, each failure frees what was allocated and calls releaseSources, keeping the head
  // comment's invariant.
  auto* record = static_cast<JKT_MIDP_Application*>(vsLow_alloc(sizeof(JKT_MIDP_Application)));
  if (record == nullptr) {
    releaseSources();
    return nullptr;
  }
  *record = {};
  // At most the array size minus one characters are taken; lowCopy adds the terminator.
  const size_t nameLength = strnlen(entry.className, sizeof entry.className - 1);
  char* name = lowCopy(entry.className, nameLength);
  char* jad = lowCopy(gJad, static_cast<size_t>(jadSize));
  if (name == nullptr || jad == nullptr) {
    vsLow_free(name);
    vsLow_free(jad);
    vsLow_free(record);
    releaseSources();
    return nullptr;
  }
  record->className = name;
  record->classNameLen = static_cast<int32_t>(nameLength);
  record->jadAddr = reinterpret_cast<const uint8_t*>(jad);
  record->jadSize = jadSize;
  // The VM calls back through this word to read the JAR.
  record->jarRead = vsWord_fromPointer(reinterpret_cast<const void*>(&VmJarRead));
  record->jarSize = static_cast<int32_t>(status.size);

  // The domain and permission states load only once the record is complete. A failure here does
  // not fail the start; the flag stays false, so releaseSources skips that part.
  gDomainLoaded = ojms_loadDomain(suite, 1) == 0;
  gStatesLoaded = JkMidp20PermissionInitStates() >= 0;
  int32_t domain = -1;
  int32_t settings = 0;
  // A suite whose MSS cannot be read gets domain -1, and so a trusted value of 0.
  if (ojms_openMss(suite) != 0 || ojms_getMssDomain(&domain, &settings) != 0) domain = -1;
  record->trusted = domain >= 0 ? ojms_isTrustedDomain(domain) : 0;
  return record;
}

// Whatever is loaded is unloaded first. Permission states are made only when the domain loaded,
// and 1 comes only when both loaded.
int VmLoadSuitePermissions(int32_t suite) {
  if (gStatesLoaded) JkMidp20PermissionFiniStates();
  gStatesLoaded = false;
  if (gDomainLoaded) ojms_unloadDomain();
  gDomainLoaded = ojms_loadDomain(suite, 1) == 0;
  gStatesLoaded = gDomainLoaded && JkMidp20PermissionInitStates() >= 0;
  return gStatesLoaded ? 1 : 0;
}

// A null record still releases the sources.
void VmReleaseStartRecord(JKT_MIDP_Application* record) {
  freeRecord(record);
  releaseSources();
}
