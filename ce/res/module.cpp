// Resource libraries (see module.h): one Library per loaded path, named by
// a Module handle and listed by path, both under one lock.
#include "ce/res/module.h"

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "ce/base/handle_table.h"
#include "ce/base/lasterror.h"
#include "ce/fs/pathmap.h"

namespace {

// One loaded file: its whole contents, the image parsed from them, the handle it is known by (0
// until registered) and the number of LoadLibraryW calls not yet matched by FreeLibrary.
struct Library {
  std::string path;
  std::vector<uint8_t> bytes;
  CeResImage image;
  uint32_t handle = 0;
  int count = 0;
};

// `lock` guards both maps: `table` finds a library by handle value, and `byPath` finds it by host
// path so that a second load reuses it.
struct Libraries {
  std::mutex lock;
  VsHandleTable table{CeHandleKind::Module};
  std::map<std::string, std::shared_ptr<Library>> byPath;
};

Libraries& libraries() {
  // Allocated once and never deleted, so it outlives static destructors.
  static auto* state = new Libraries;
  return *state;
}

// A handle value travels as the bits of the HMODULE pointer; valueOf keeps only the low 32 bits.
uint32_t valueOf(HMODULE module) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(module)); }
HMODULE moduleOf(uint32_t value) { return reinterpret_cast<HMODULE>(static_cast<uintptr_t>(value)); }

}  // namespace

HMODULE LoadLibraryW(LPCWSTR fileName) {
  std::string host;
  if (fileName == nullptr || !vsCeFs_hostPath(fileName, &host)) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  Libraries& all = libraries();
  {
    std::lock_guard<std::mutex> guard(all.lock);
    // A library already loaded from the same host path gets its handle back with one more count,
    // and its file is not read again.
    if (auto it = all.byPath.find(host); it != all.byPath.end()) {
      ++it->second->count;
      return moduleOf(it->second->handle);
    }
  }
  // The lock is released here, so other calls go on while the file is read and parsed.
  std::ifstream file(host, std::ios::binary);
  if (!file) {
    SetLastError(ERROR_MOD_NOT_FOUND);
    return nullptr;
  }
  auto library = std::make_shared<Library>();
  library->path = host;
  library->bytes.assign(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
  const char* reason = nullptr;
  // An empty file fails before parse is called; `reason` may stay null, and then the message reads
  // "empty".
  if (file.bad() || library->bytes.empty() ||
      !library->image.parse(library->bytes.data(), library->bytes.size(), &reason)) {
    std::fprintf(stderr, "LoadLibraryW: %s: no resource image (%s)\n", host.c_str(),
                 reason != nullptr ? reason : "empty");
    SetLastError(ERROR_BAD_EXE_FORMAT);
    return nullptr;
  }
  std::lock_guard<std::mutex> guard(all.lock);
  // Another thread may have loaded it meanwhile: one image per path.
  if (auto it = all.byPath.find(host); it != all.byPath.end()) {
    // The copy parsed by this call is dropped when `library` goes out of scope.
    ++it->second->count;
    return moduleOf(it->second->handle);
  }
  // A handle of 0 means the table did not take the library; byPath is still untouched then.
  library->handle = all.table.add(library);
  if (library->handle == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return nullptr;
  }
  library->count = 1;
  all.byPath[host] = library;
  return moduleOf(library->handle);
}

BOOL FreeLibrary(HMODULE module) {
  Libraries& all = libraries();
  std::lock_guard<std::mutex> guard(all.lock);
  // Null for a value the table does not hold, including a handle already freed.
  auto library = std::static_pointer_cast<Library>(all.table.find(valueOf(module)));
  if (library == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  // The last count removes the library from both maps; a `keep` pointer from vsCeModule_image
  // still holds the Library alive.
  if (--library->count == 0) {
    all.table.remove(library->handle);
    all.byPath.erase(library->path);
  }
  return TRUE;
}

const CeResImage* vsCeModule_image(HMODULE module, std::shared_ptr<void>* keep) {
  auto library = std::static_pointer_cast<Library>(libraries().table.find(valueOf(module)));
  if (library == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  const CeResImage* image = &library->image;
  *keep = std::move(library);
  return image;
}

size_t vsCeModule_dataSize(const void* data) {
  Libraries& all = libraries();
  std::lock_guard<std::mutex> guard(all.lock);
  // Scans every loaded library; the first image with a non-negative index for `data` gives that
  // entry's size.
  for (const auto& [path, library] : all.byPath) {
    if (const long index = library->image.indexOfData(data); index >= 0)
      return library->image.entry(static_cast<size_t>(index)).size;
  }
  return 0;
}
