// Resource look-ups over the program's image (see resource.h).
#include "ce/res/resource.h"

#include <cstdio>
#include <memory>
#include <mutex>

#include "ce/base/lasterror.h"
#include "ce/proc/process.h"
#include "ce/res/module.h"
#include "ce/res/resimage.h"

// The image an assembler file of vs_add_resources defines; absent (null)
// in a program without resources.
extern "C" const uint8_t vsCeResourceImageStart[] __attribute__((weak));
extern "C" const uint8_t vsCeResourceImageEnd[] __attribute__((weak));

namespace {

struct Resources {
  CeResImage image;
  bool bad = false;
  bool badBlockTold = false;  // one line per image for bad string blocks
};

Resources& resources() {
  static Resources state;
  return state;
}

void load(const uint8_t* data, size_t size) {
  Resources& r = resources();
  r.badBlockTold = false;
  const char* reason = nullptr;
  r.bad = !r.image.parse(data, size, &reason);
  if (r.bad) std::fprintf(stderr, "resources: bad resource image (%s)\n", reason);
}

void loadLinked() {
  const uint8_t* start = vsCeResourceImageStart;
  load(start, start == nullptr ? 0 : static_cast<size_t>(vsCeResourceImageEnd - start));
}

// The checked image of the program (loaded at the first call) or of a
// loaded library, which `keep` holds during the call; null with the last
// error for any other module or a bad program image.
const CeResImage* imageOf(HMODULE module, std::shared_ptr<void>* keep) {
  static std::once_flag once;
  std::call_once(once, loadLinked);
  if (module != nullptr && module != kProgramInstance) return vsCeModule_image(module, keep);
  if (resources().bad) {
    SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
    return nullptr;
  }
  return &resources().image;
}

bool isNumeric(LPCWSTR name) { return reinterpret_cast<uintptr_t>(name) <= 0xFFFF; }

}  // namespace

HRSRC FindResourceW(HMODULE module, LPCWSTR name, LPCWSTR type) {
  std::shared_ptr<void> keep;
  const CeResImage* image = imageOf(module, &keep);
  if (image == nullptr) return nullptr;
  if (!isNumeric(type)) {
    SetLastError(ERROR_RESOURCE_TYPE_NOT_FOUND);
    return nullptr;
  }
  const long index = isNumeric(name) ? image->find(static_cast<uint32_t>(reinterpret_cast<uintptr_t>(type)),
                                                   static_cast<uint32_t>(reinterpret_cast<uintptr_t>(name)))
                                     : -1;
  if (index < 0) {
    SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
    return nullptr;
  }
  return reinterpret_cast<HRSRC>(const_cast<uint8_t*>(image->entryAddress(static_cast<size_t>(index))));
}

namespace {

// The entry of a resource handle of this module's image; false with
// ERROR_INVALID_HANDLE.
bool entryOf(HMODULE module, HRSRC resource, const CeResImage** image, CeResEntry* entry) {
  std::shared_ptr<void> keep;
  *image = imageOf(module, &keep);
  if (*image == nullptr) return false;
  const long index = (*image)->indexOfAddress(resource);
  if (index < 0) {
    SetLastError(ERROR_INVALID_HANDLE);
    return false;
  }
  *entry = (*image)->entry(static_cast<size_t>(index));
  return true;
}

}  // namespace

HGLOBAL LoadResource(HMODULE module, HRSRC resource) {
  const CeResImage* image;
  CeResEntry entry;
  if (!entryOf(module, resource, &image, &entry)) return nullptr;
  return const_cast<uint8_t*>(image->dataOf(entry));
}

LPVOID LockResource(HGLOBAL data) { return data; }

DWORD SizeofResource(HMODULE module, HRSRC resource) {
  const CeResImage* image;
  CeResEntry entry;
  if (!entryOf(module, resource, &image, &entry)) return 0;
  return entry.size;
}

int LoadStringW(HINSTANCE instance, UINT id, LPWSTR buffer, int size) {
  if (buffer == nullptr || size < 1) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return 0;
  }
  buffer[0] = 0;
  std::shared_ptr<void> keep;
  const CeResImage* image = imageOf(instance, &keep);
  if (image == nullptr) return 0;
  const uint8_t* units = nullptr;
  uint32_t length = 0;
  switch (image->string(id, &units, &length)) {
    case CeResImage::StringLookup::BadBlock:
      if (!resources().badBlockTold) std::fprintf(stderr, "resources: bad string block of string %u\n", id);
      resources().badBlockTold = true;
      SetLastError(ERROR_RESOURCE_DATA_NOT_FOUND);
      return 0;
    case CeResImage::StringLookup::Missing:
      SetLastError(ERROR_RESOURCE_NAME_NOT_FOUND);
      return 0;
    case CeResImage::StringLookup::Found:
      break;
  }
  const uint32_t copied = length < static_cast<uint32_t>(size - 1) ? length : static_cast<uint32_t>(size - 1);
  for (uint32_t i = 0; i < copied; ++i) buffer[i] = static_cast<WCHAR>(units[2 * i] | units[2 * i + 1] << 8);
  buffer[copied] = 0;
  return static_cast<int>(copied);
}

size_t vsCeRes_dataSize(const void* data) {
  std::shared_ptr<void> keep;
  if (const CeResImage* image = imageOf(nullptr, &keep)) {
    if (const long index = image->indexOfData(data); index >= 0)
      return image->entry(static_cast<size_t>(index)).size;
  }
  return vsCeModule_dataSize(data);
}

void vsCeRes_useImage(const uint8_t* data, size_t size) {
  std::shared_ptr<void> keep;
  imageOf(nullptr, &keep);  // the linked image is loaded first, so it cannot replace this one later
  if (data == nullptr)
    loadLinked();
  else
    load(data, size);
}
