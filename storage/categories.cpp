// The category file and the storage-card state (see categories.h).
#include "storage/categories.h"

#include <cstring>
#include <new>

#include "storage/ojmsfile.h"
#include "storage/suiteindex.h"

// The whole category file lives at this URI and is read and written in one piece.
const char kOjmsCategoryUri[] = "gfs://java/category.dat";

namespace {

// Ten characters plus the NUL: all 11 bytes are copied into offset 0 of a new file.
constexpr char kSignature[] = "OJMSCATSIG";
static_assert(sizeof kSignature == 11);
constexpr int32_t kNameBytes = 64;
// The built-in slot whose in-use byte follows cardInUse.
constexpr int32_t kCardSlot = 2;
// The built-in categories, by slot.
constexpr const char* kBuiltIn[] = {"unfiled", "preinstalled", "ext_storage"};
// One built-in name per slot below the first user slot.
static_assert(sizeof kBuiltIn / sizeof kBuiltIn[0] == kOjmsFirstUserCategory);

// The category file image, whether it holds the file, whether it differs from the file, and the
// card state. cardInUse lives outside the buffer and survives ojms_discardCategories.
struct Categories {
  uint8_t buffer[kOjmsCategoryFileBytes];
  bool loaded;
  bool dirty;
  bool cardInUse;
};
Categories gCategories = {{}, false, false, false};

// Slot s starts at 256 * (s + 1), after the signature at 0: slot 0 at 256, slot 11 at 3072, its 65
// bytes ending at 3137, inside the 3331.
uint8_t* slotAt(int32_t slot) { return gCategories.buffer + 256 * (slot + 1); }
bool inUse(int32_t slot) { return slotAt(slot)[0] == 1; }
// out needs room for kNameBytes bytes.
void nameOf(int32_t slot, char* out) { ojms_copyTextField(out, slotAt(slot) + 1, kNameBytes); }

// Writes the card state into slot 2.
void mirrorCard() {
  // Writes and marks dirty only on a change, so finds and counts cause a save only when the card
  // state moved.
  if (slotAt(kCardSlot)[0] != (gCategories.cardInUse ? 1 : 0)) {
    slotAt(kCardSlot)[0] = gCategories.cardInUse ? 1 : 0;
    gCategories.dirty = true;
  }
}

// Only slots 3 to 11 qualify, so built-in slots cannot be deleted or renamed.
bool userSlotInUse(int32_t slot) {
  return slot >= kOjmsFirstUserCategory && slot < kOjmsCategorySlots && inUse(slot);
}

}  // namespace

int32_t ojms_loadCategories() {
  // One byte more than the file should hold, so a longer file reads more than
  // kOjmsCategoryFileBytes and fails the length check.
  uint8_t buffer[kOjmsCategoryFileBytes + 1];
  const int32_t length = ojms_readOptionalFile(kOjmsCategoryUri, buffer, sizeof buffer);
  // No file: a fresh image with the signature and the three built-ins, slot 2 taken from the card
  // state. It is dirty, so the first save creates the file.
  if (length == kOjmsAbsent) {
    std::memset(gCategories.buffer, 0, sizeof gCategories.buffer);
    std::memcpy(gCategories.buffer, kSignature, sizeof kSignature);
    for (int32_t slot = 0; slot < kOjmsFirstUserCategory; ++slot) {
      slotAt(slot)[0] = slot == kCardSlot ? (gCategories.cardInUse ? 1 : 0) : 1;
      ojms_storeTextField(slotAt(slot) + 1, kBuiltIn[slot], kNameBytes);
    }
    gCategories.loaded = true;
    gCategories.dirty = true;
    return 0;
  }
  // Any other length, short or long, is an error; the buffer is not touched and loaded stays
  // false.
  if (length != kOjmsCategoryFileBytes) return ojms_fail(OJMS_ERR_FILE);
  std::memcpy(gCategories.buffer, buffer, kOjmsCategoryFileBytes);
  gCategories.loaded = true;
  // The file's own slot 2 byte is kept here; mirrorCard brings it in line on the next find or
  // count.
  gCategories.dirty = false;
  return 0;
}

int32_t ojms_ensureCategories() { return gCategories.loaded ? 0 : ojms_loadCategories(); }

int32_t ojms_saveCategories() {
  // Nothing is written unless a buffer is loaded and changed.
  if (!gCategories.loaded || !gCategories.dirty) return 0;
  // On a failed write, dirty stays set so a later save tries again.
  if (ojms_writeWholeFile(kOjmsCategoryUri, gCategories.buffer, kOjmsCategoryFileBytes) != 0) return -1;
  gCategories.dirty = false;
  return 0;
}

void ojms_discardCategories() {
  gCategories.loaded = false;
  gCategories.dirty = false;
}

// Scans the in-use slots, built-ins included, and returns the lowest slot whose name matches
// exactly.
int32_t ojms_findCategory(const char* name) {
  if (ojms_ensureCategories() != 0) return -1;
  mirrorCard();
  char text[kNameBytes];
  for (int32_t slot = 0; slot < kOjmsCategorySlots; ++slot) {
    if (!inUse(slot)) continue;
    nameOf(slot, text);
    if (std::strcmp(text, name) == 0) return slot;
  }
  return ojms_fail(OJMS_ERR_NO_CATEGORY);
}

int32_t ojms_addCategory(const char* name, int32_t* slot) {
  // An existing name is not added again.
  if (ojms_findCategory(name) >= 0) return 0;
  // Tells a failed load, which leaves loaded false, apart from the not-found failure that
  // findCategory gives for a new name.
  if (!gCategories.loaded) return -1;
  // The name must fit with its NUL in 64 bytes, so at most 63 characters.
  if (std::strlen(name) >= kNameBytes) return ojms_fail(OJMS_ERR_PARAMETER);
  // Takes the lowest user slot that is not in use.
  for (int32_t s = kOjmsFirstUserCategory; s < kOjmsCategorySlots; ++s) {
    if (inUse(s)) continue;
    slotAt(s)[0] = 1;
    ojms_storeTextField(slotAt(s) + 1, name, kNameBytes);
    gCategories.dirty = true;
    *slot = s;
    return 0;
  }
  return ojms_fail(OJMS_ERR_NO_CATEGORY_SLOT);
}

int32_t ojms_deleteCategory(int32_t slot) {
  if (ojms_ensureCategories() != 0) return -1;
  if (!userSlotInUse(slot)) return ojms_fail(OJMS_ERR_NO_CATEGORY);
  // On the heap: room for the most phone suites the list can return.
  OjmsSuiteInfo* records = new (std::nothrow) OjmsSuiteInfo[kOjmsPhoneSuites];
  if (records == nullptr) return ojms_fail(OJMS_ERR_FILE);
  const int32_t count = ojms_listSuites(records, slot);
  int32_t result = count < 0 ? -1 : 0;
  // Suites move to slot 0 first. The in-use byte is cleared only if every move succeeded, so a
  // failure leaves the category in use.
  for (int32_t i = 0; i < count && result == 0; ++i) result = ojms_setSuiteCategory(records[i].id, 0);
  delete[] records;
  if (result != 0) return -1;
  slotAt(slot)[0] = 0;
  gCategories.dirty = true;
  return 0;
}

int32_t ojms_fileOrphanSuites() {
  if (ojms_ensureCategories() != 0) return -1;
  OjmsSuiteInfo* records = new (std::nothrow) OjmsSuiteInfo[kOjmsPhoneSuites];
  if (records == nullptr) return ojms_fail(OJMS_ERR_FILE);
  // -1 lists every phone suite, whatever its category.
  const int32_t count = ojms_listSuites(records, -1);
  int32_t result = count < 0 ? -1 : 0;
  bool moved = false;
  for (int32_t i = 0; i < count && result == 0; ++i) {
    const int32_t slot = static_cast<int32_t>(records[i].category);
    // Built-in, out-of-range and in-use categories are left; only suites pointing at a free user
    // slot move.
    if (slot < kOjmsFirstUserCategory || slot >= kOjmsCategorySlots || inUse(slot)) continue;
    result = ojms_setSuiteCategory(records[i].id, 0);
    moved = true;
  }
  delete[] records;
  // The index is written only when at least one suite moved.
  if (result == 0 && moved) result = ojms_syncIndex();
  return result;
}

int32_t ojms_renameCategory(int32_t slot, const char* name) {
  // Any existing name is refused, including the slot's own current name.
  if (ojms_findCategory(name) >= 0) return ojms_fail(OJMS_ERR_CATEGORY_EXISTS);
  if (!gCategories.loaded) return -1;
  if (!userSlotInUse(slot)) return ojms_fail(OJMS_ERR_NO_CATEGORY);
  if (std::strlen(name) >= kNameBytes) return ojms_fail(OJMS_ERR_PARAMETER);
  ojms_storeTextField(slotAt(slot) + 1, name, kNameBytes);
  gCategories.dirty = true;
  return 0;
}

// Counts every in-use slot, so slot 2 counts only while the card is in use, after mirroring.
int32_t ojms_getCategoryCount() {
  if (ojms_ensureCategories() != 0) return -1;
  mirrorCard();
  int32_t count = 0;
  for (int32_t slot = 0; slot < kOjmsCategorySlots; ++slot) count += inUse(slot) ? 1 : 0;
  return count;
}

int32_t ojms_getCategoryList(OjmsCategoryEntry* entries) {
  const int32_t expected = ojms_getCategoryCount();
  if (expected < 0) return -1;
  int32_t count = 0;
  for (int32_t slot = 0; slot < kOjmsCategorySlots; ++slot) {
    if (!inUse(slot)) continue;
    entries[count].slot = static_cast<uint32_t>(slot);
    nameOf(slot, entries[count].name);
    entries[count].builtIn = slot < kOjmsFirstUserCategory ? 1 : 0;
    ++count;
  }
  // The list must match the count just taken, or the result is -1.
  return count == expected ? count : -1;
}

bool ojms_isSdCardInUse() { return gCategories.cardInUse; }
// Changes only the flag; the next find or count copies it into slot 2.
void ojms_setSdCardInUse(bool inUse) { gCategories.cardInUse = inUse; }
