// The gfs connector (see gfs.h).
#include "storage/gfs.h"

#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/core/clock.h"
#include "ce/core/thread.h"
#include "ce/fs/dirops.h"
#include "ce/fs/file.h"
#include "ce/fs/find.h"
#include "port/support/strconv.h"
#include "storage/roots.h"

namespace {

// A slot is free, an open file, a directory listing, or the listing of the roots for the empty
// path.
enum class SlotKind { Free = 0, File = 1, Listing = 2, Roots = 3 };

struct RootCopy {
  char name[16];
  int32_t length;
  char physical[kOjfsPathBytes + 1];
};

// One name of a listing with the status the enumeration gave for it.
struct Listed {
  std::string name;
  uint32_t size;
  bool directory;
};

// One table serves files and listings; a handle is the index into it. entry and entryName hold the
// last readdir result and are overwritten by the next call on the same handle.
struct Slot {
  SlotKind kind;
  HANDLE file;
  std::vector<Listed> names;  // kind 2: the directory's entries; kind 3: unused
  size_t next;
  char uriPath[kGfsPathBytes];  // kind 2: the URI path with "/"
  OjfsDirEntry entry;
  char entryName[kGfsNameBytes + kGfsPathBytes];
};

RootCopy gRoots[kOjfsGfsRootCount];
// Counts only the roots whose URI translated when the connector was set up.
int32_t gRootCount = 0;
Slot gSlots[kGfsSlots];
// The code of the last failure, returned by gfsLastError.
int32_t gError = OJFS_ERR_NONE;

// An open that hits a sharing violation is retried every 10 ms for up to a second.
constexpr DWORD kShareRetryMs = 1000;
constexpr DWORD kShareRetryStepMs = 10;

// Stores the code and returns -1, the failure value of every connector call that returns an int.
int32_t lFail(int32_t code) {
  gError = code;
  return -1;
}

// The code of the CE error after a failing call.
int32_t lPlatformFailed() {
  // Any error not listed maps to the general platform code; ERROR_SUCCESS gives the none code but
  // still -1.
  switch (GetLastError()) {
    case ERROR_SUCCESS:
      return lFail(OJFS_ERR_NONE);
    case ERROR_ACCESS_DENIED:
      return lFail(OJFS_ERR_ACCESS_DENIED);
    case ERROR_INVALID_HANDLE:
      return lFail(OJFS_ERR_PLATFORM_HANDLE);
    case ERROR_NOT_ENOUGH_MEMORY:
      return lFail(OJFS_ERR_NO_MEMORY);
    case ERROR_INVALID_PARAMETER:
      return lFail(OJFS_ERR_INVALID_PARAMETER);
    case ERROR_ALREADY_EXISTS:
      return lFail(OJFS_ERR_EXISTS);
    default:
      return lFail(OJFS_ERR_PLATFORM);
  }
}

// A physical path in UTF-16, on the stack: no path of the roots (under
// kGfsPathBytes bytes, a listing's pattern a few more) takes more units than
// bytes. Empty for a longer text, which no caller has.
struct WidePath {
  WCHAR text[2 * kGfsPathBytes];
  size_t length;
  const WCHAR* c_str() const { return text; }
  size_t size() const { return length; }
};

// Empty, or longer than the buffer can hold, or failing to convert: the result is an empty text.
WidePath lWide(const char* path) {
  WidePath wide;
  constexpr size_t kRoom = sizeof wide.text / sizeof wide.text[0] - 1;
  const size_t bytes = std::strlen(path);
  const int n = bytes > 0 && bytes <= kRoom ? MultiByteToWideChar(CP_UTF8, 0, path, static_cast<int>(bytes),
                                                                  wide.text, static_cast<int>(kRoom))
                                            : 0;
  wide.length = n > 0 ? static_cast<size_t>(n) : 0;
  // Terminated in every case, including the empty one.
  wide.text[wide.length] = 0;
  return wide;
}

Slot* lSlot(int32_t handle, SlotKind kind) {
  // The kind must match too, so a file handle is refused as a listing and a released handle is
  // refused.
  if (handle < 0 || handle >= kGfsSlots || gSlots[handle].kind != kind) {
    gError = OJFS_ERR_BAD_HANDLE;
    return nullptr;
  }
  return &gSlots[handle];
}

// The lowest free index, or -1 when every slot is taken.
int32_t lFreeSlot() {
  for (int32_t i = 0; i < kGfsSlots; ++i)
    if (gSlots[i].kind == SlotKind::Free) return i;
  return -1;
}

void lRelease(Slot* slot) {
  // Only a file slot owns a handle; listings just drop their names.
  if (slot->kind == SlotKind::File) CloseHandle(slot->file);
  slot->kind = SlotKind::Free;
  slot->file = nullptr;
  slot->names.clear();
  slot->next = 0;
}

// Whether the component [begin, end) of a URI path may be used.
bool lComponentOk(const char* begin, const char* end) {
  const size_t n = static_cast<size_t>(end - begin);
  // "." and ".." are refused so a path cannot climb out of its root, and a backslash would split
  // the component in the physical path.
  if ((n == 1 && begin[0] == '.') || (n == 2 && begin[0] == '.' && begin[1] == '.')) return false;
  return std::memchr(begin, '\\', n) == nullptr;
}

// The root index of a translated path, for listings; -1 for a bad path.
int32_t lTranslate(const char* path, char* out, int32_t* rootIndex) {
  if (path == nullptr) return lFail(OJFS_ERR_INVALID_PARAMETER);
  // The empty path is the list of roots: an empty result with no root index, and no failure.
  if (*path == '\0') {
    out[0] = '\0';
    *rootIndex = -1;
    return 0;
  }
  const size_t length = std::strlen(path);
  // At least "//" and one character of root name.
  if (length < 3 || path[0] != '/' || path[1] != '/') return lFail(OJFS_ERR_BAD_PATH);
  const char* name = path + 2;
  const char* slash = std::strchr(name, '/');
  const size_t nameLength = slash != nullptr ? static_cast<size_t>(slash - name) : std::strlen(name);
  int32_t root = -1;
  // The root name runs up to the first slash and must match a root's name exactly; the loop does
  // not stop, so a later match wins.
  for (int32_t i = 0; i < gRootCount; ++i)
    if (static_cast<size_t>(gRoots[i].length) == nameLength &&
        std::strncmp(gRoots[i].name, name, nameLength) == 0)
      root = i;
  if (root < 0) return lFail(OJFS_ERR_BAD_PATH);
  // Built on the stack, every piece checked against the room: a path of
  // kGfsPathBytes or more is a bad one, as is a bad component anywhere.
  char result[kGfsPathBytes];
  size_t used = 0;
  const auto append = [&result, &used](const char* from, size_t n) {
    // Refuses a piece that would leave no byte for the NUL.
    if (n >= sizeof result - used) return false;
    std::memcpy(result + used, from, n);
    used += n;
    return true;
  };
  // For a root "java" with physical "\J\", "//java/a/b" becomes "\J\a\b", "//java" becomes "\J\"
  // and "//java/a/" becomes "\J\a\".
  bool fits = append(gRoots[root].physical, std::strlen(gRoots[root].physical));
  if (slash != nullptr) {
    const char* p = slash + 1;
    while (true) {
      const char* end = std::strchr(p, '/');
      if (end == nullptr) end = p + std::strlen(p);
      // Components are checked even after the room ran out, so a bad component is found anywhere
      // in the path.
      if (!lComponentOk(p, end)) return lFail(OJFS_ERR_BAD_PATH);
      fits = fits && append(p, static_cast<size_t>(end - p));
      if (*end == '\0') break;
      fits = fits && append("\\", 1);
      p = end + 1;
    }
  }
  if (!fits) return lFail(OJFS_ERR_BAD_PATH);
  result[used] = '\0';
  // out needs room for kGfsPathBytes bytes.
  std::memcpy(out, result, used + 1);
  *rootIndex = root;
  return 0;
}

int32_t lTranslatePath(const char* path, char* out) {
  int32_t root;
  if (lTranslate(path, out, &root) != 0) return -1;
  // The file and directory calls refuse the empty path that lTranslate accepts for the roots
  // listing.
  if (out[0] == '\0') return lFail(OJFS_ERR_BAD_PATH);
  return 0;
}

int32_t gfsOpen(const char* path, OjfsOpenMode mode) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  const WidePath wide = lWide(physical);
  // The high byte selects the disposition and the low byte the access. The lowest set bit of 1, 2,
  // 4 and 8 is the access, 1 when none is set.
  const uint32_t disposition = mode & 0xFF00u;
  const uint32_t accessByte = mode & 0xFFu;
  uint32_t access = 1;
  for (uint32_t bit : {1u, 2u, 4u, 8u})
    if ((accessByte & bit) != 0) {
      access = bit;
      break;
    }
  DWORD ceAccess = GENERIC_READ;
  DWORD ceDisposition = OPEN_EXISTING;
  // 0x1000 creates or empties the file, write-only for access 2 and read-write otherwise. 0x2000
  // opens or creates it read-write. 0x4000 opens an existing file with read for 1, write for 2,
  // read-write otherwise. Any other disposition opens an existing file read-only.
  if (disposition == 0x1000u) {
    ceDisposition = CREATE_ALWAYS;
    ceAccess = access == 2 ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  } else if (disposition == 0x2000u) {
    ceDisposition = OPEN_ALWAYS;
    ceAccess = GENERIC_READ | GENERIC_WRITE;
  } else if (disposition == 0x4000u) {
    ceAccess = access == 1 ? GENERIC_READ : access == 2 ? GENERIC_WRITE : GENERIC_READ | GENERIC_WRITE;
  }
  // More than 256 UTF-16 units is refused before any file call.
  if (wide.size() > 256) return lFail(OJFS_ERR_BAD_PATH);
  const DWORD start = GetTickCount();
  HANDLE file;
  for (;;) {
    // Share mode 0 opens exclusively, so a second open of the same file meets a sharing violation
    // until the first is closed.
    file = CreateFileW(wide.c_str(), ceAccess, 0, nullptr, ceDisposition, FILE_ATTRIBUTE_NORMAL, nullptr);
    // The tick difference is unsigned, so a wrap of the counter still measures the elapsed time.
    if (file != INVALID_HANDLE_VALUE || GetLastError() != ERROR_SHARING_VIOLATION ||
        GetTickCount() - start >= kShareRetryMs)
      break;
    Sleep(kShareRetryStepMs);
  }
  if (file == INVALID_HANDLE_VALUE) {
    // Opening a directory fails; only then is the path looked at again, to
    // refuse a directory as a bad path. A path that is not found is none:
    // the common failure (a file not there) costs no second lookup.
    const DWORD error = GetLastError();
    if (error != ERROR_FILE_NOT_FOUND && error != ERROR_PATH_NOT_FOUND) {
      const DWORD attributes = GetFileAttributesW(wide.c_str());
      if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
        return lFail(OJFS_ERR_BAD_PATH);
    }
    // The attribute lookup may have changed the last error, so the open's own error is put back
    // before mapping it.
    SetLastError(error);
    return lPlatformFailed();
  }
  // A slot is taken only after the open succeeded; with the table full, the file is closed again.
  const int32_t index = lFreeSlot();
  if (index < 0) {
    CloseHandle(file);
    return lFail(OJFS_ERR_NO_SLOT);
  }
  Slot& slot = gSlots[index];
  slot.kind = SlotKind::File;
  slot.file = file;
  return index;
}

int32_t gfsClose(int32_t handle) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  lRelease(slot);
  return 0;
}

int32_t gfsRead(int32_t handle, void* buffer, int32_t count) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  if (count < 0) return lFail(OJFS_ERR_INVALID_PARAMETER);
  DWORD read = 0;
  if (!ReadFile(slot->file, buffer, static_cast<DWORD>(count), &read, nullptr)) return lPlatformFailed();
  // The number of bytes read, 0 at end of file.
  return static_cast<int32_t>(read);
}

int32_t gfsWrite(int32_t handle, const void* buffer, int32_t count) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  if (count < 0) return lFail(OJFS_ERR_INVALID_PARAMETER);
  DWORD written = 0;
  // A short write counts as a failure.
  if (!WriteFile(slot->file, buffer, static_cast<DWORD>(count), &written, nullptr) ||
      written < static_cast<DWORD>(count))
    return lPlatformFailed();
  return static_cast<int32_t>(written);
}

int32_t gfsSeek(int32_t handle, int32_t offset, int32_t whence) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  // 0, 1 and 2 select the start, the current position and the end.
  if (whence < 0 || whence > 2) return lFail(OJFS_ERR_INVALID_PARAMETER);
  const DWORD methods[3] = {FILE_BEGIN, FILE_CURRENT, FILE_END};
  // INVALID_SET_FILE_POINTER can also be a real low part of a position, so the last error decides
  // whether the call failed.
  if (SetFilePointer(slot->file, offset, nullptr, methods[whence]) == INVALID_SET_FILE_POINTER &&
      GetLastError() != ERROR_SUCCESS)
    return lPlatformFailed();
  return 0;
}

int32_t gfsTell(int32_t handle) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  // The position is read by a seek of 0 from the current place.
  const DWORD at = SetFilePointer(slot->file, 0, nullptr, FILE_CURRENT);
  if (at == INVALID_SET_FILE_POINTER && GetLastError() != ERROR_SUCCESS) return lPlatformFailed();
  return static_cast<int32_t>(at);
}

int32_t gfsFlush(int32_t handle) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  return FlushFileBuffers(slot->file) ? 0 : lPlatformFailed();
}

int32_t gfsFstat(int32_t handle, OjfsStat* status) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  // The open file itself answers: its path may have been renamed meanwhile.
  const DWORD size = GetFileSize(slot->file, nullptr);
  if (size == INVALID_FILE_SIZE && GetLastError() != ERROR_SUCCESS) return lPlatformFailed();
  status->size = size;
  status->flags1 = 0;
  status->flags2 = 0;
  return 0;
}

int32_t gfsTruncate(int32_t handle, int32_t length) {
  Slot* slot = lSlot(handle, SlotKind::File);
  if (slot == nullptr) return -1;
  if (length < 0) return lFail(OJFS_ERR_INVALID_PARAMETER);
  // The pointer moves to length and the end is set there, so this can also grow the file; the
  // pointer stays at length.
  if (SetFilePointer(slot->file, length, nullptr, FILE_BEGIN) == INVALID_SET_FILE_POINTER &&
      GetLastError() != ERROR_SUCCESS)
    return lPlatformFailed();
  return SetEndOfFile(slot->file) ? 0 : lPlatformFailed();
}

int32_t gfsDelete(const char* path) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  return DeleteFileW(lWide(physical).c_str()) ? 0 : lPlatformFailed();
}

int32_t gfsRename(const char* from, const char* to) {
  char source[kGfsPathBytes], target[kGfsPathBytes];
  // Either path failing to translate gives a bad path.
  if (lTranslatePath(from, source) != 0 || lTranslatePath(to, target) != 0) return lFail(OJFS_ERR_BAD_PATH);
  // An existing target is replaced.
  return MoveFileExW(lWide(source).c_str(), lWide(target).c_str(), MOVEFILE_REPLACE_EXISTING)
             ? 0
             : lPlatformFailed();
}

int32_t gfsFreeSpace(const char* path) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  // The nearest existing directory of the path answers for it.
  std::u16string probe = lWide(physical).c_str();
  ULARGE_INTEGER available{};
  // Walks up by cutting at the last backslash until the query works: "\a\b\c", then "\a\b", "\a"
  // and "\". The last answer is the cap kGfsFreeSpace.
  while (!GetDiskFreeSpaceExW(probe.c_str(), &available, nullptr, nullptr)) {
    const size_t slash = probe.find_last_of(u'\\');
    if (slash == std::u16string::npos || probe.size() <= 1) return kGfsFreeSpace;
    probe.resize(slash == 0 ? 1 : slash);
  }
  // The space is capped at kGfsFreeSpace so it fits the int32_t result.
  return available.QuadPart < static_cast<uint64_t>(kGfsFreeSpace) ? static_cast<int32_t>(available.QuadPart)
                                                                   : kGfsFreeSpace;
}

int32_t gfsStat(const char* path, OjfsStat* status) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  const size_t n = std::strlen(physical);
  // A trailing backslash, as from a bare root or a path ending in "/", is dropped, but a lone "\"
  // is kept.
  if (n > 1 && physical[n - 1] == '\\') physical[n - 1] = '\0';
  WIN32_FILE_ATTRIBUTE_DATA data;
  if (!GetFileAttributesExW(lWide(physical).c_str(), GetFileExInfoStandard, &data)) return lPlatformFailed();
  // Only the low 32 bits of the size are reported.
  status->size = data.nFileSizeLow;
  status->flags1 = 0;
  status->flags2 = (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ? OJFS_FLAG_DIRECTORY : 0;
  return 0;
}

int32_t gfsMkdir(const char* path) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  return CreateDirectoryW(lWide(physical).c_str(), nullptr) ? 0 : lPlatformFailed();
}

int32_t gfsRmdir(const char* path) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  return RemoveDirectoryW(lWide(physical).c_str()) ? 0 : lPlatformFailed();
}

int32_t gfsCreateWithSize(const char* path, int32_t size) {
  char physical[kGfsPathBytes];
  if (lTranslatePath(path, physical) != 0) return -1;
  if (size < 0) return lFail(OJFS_ERR_INVALID_PARAMETER);
  // An existing file is opened and its first size bytes kept; a missing one is created, then the
  // length is set to size.
  HANDLE file = CreateFileW(lWide(physical).c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_ALWAYS,
                            FILE_ATTRIBUTE_NORMAL, nullptr);
  if (file == INVALID_HANDLE_VALUE) return lPlatformFailed();
  const bool ok = (SetFilePointer(file, size, nullptr, FILE_BEGIN) != INVALID_SET_FILE_POINTER ||
                   GetLastError() == ERROR_SUCCESS) &&
                  SetEndOfFile(file);
  const int32_t result = ok ? 0 : lPlatformFailed();
  CloseHandle(file);
  return result;
}

// Enumerates a directory in one pass: the names to keep, each with the
// size and kind the enumeration read. Names that do not fit their cell,
// the slot path or the dispatcher's entry URI are skipped.
bool lList(const char* physical, const char* uriPath, std::vector<Listed>* names) {
  std::string pattern = physical;
  // The pattern is the directory, one backslash and "*.*".
  if (pattern.empty() || pattern.back() != '\\') pattern.push_back('\\');
  pattern += "*.*";
  WIN32_FIND_DATAW data;
  HANDLE find = FindFirstFileW(lWide(pattern.c_str()).c_str(), &data);
  if (find == INVALID_HANDLE_VALUE) return false;
  do {
    std::string name = WStringToUtf8(data.cFileName);
    const size_t uriLength = std::strlen(uriPath) + name.size();
    // A name too long for its cell, for the slot's URI path, or for a "gfs:" entry URI with one
    // more byte, is left out rather than cut.
    if (name.size() >= static_cast<size_t>(kGfsNameBytes) ||
        uriLength >= static_cast<size_t>(kGfsPathBytes) ||
        std::strlen("gfs:") + uriLength + 1 >= static_cast<size_t>(kOjfsUriBytes))
      continue;
    names->push_back(
        Listed{std::move(name), data.nFileSizeLow, (data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0});
  } while (FindNextFileW(find, &data));
  FindClose(find);
  return true;
}

int32_t gfsOpendir(const char* path) {
  char physical[kGfsPathBytes];
  int32_t root = -1;
  if (lTranslate(path, physical, &root) != 0) return -1;
  // The slot is chosen first but marked only after the listing works, so any failure leaves it
  // free.
  const int32_t index = lFreeSlot();
  if (index < 0) return lFail(OJFS_ERR_NO_SLOT);
  Slot& slot = gSlots[index];
  if (physical[0] == '\0') {
    slot.kind = SlotKind::Roots;
    slot.next = 0;
    return index;
  }
  std::string uriPath = path;
  // Listing entries are built as this path plus a name, so it needs a trailing "/"; the path is
  // non-empty here because its translation was.
  if (uriPath.back() != '/') uriPath.push_back('/');
  // This check makes the copy into the slot's URI path fit.
  if (uriPath.size() >= static_cast<size_t>(kGfsPathBytes)) return lFail(OJFS_ERR_BAD_PATH);
  std::vector<Listed> names;
  if (!lList(physical, uriPath.c_str(), &names)) return lPlatformFailed();
  slot.kind = SlotKind::Listing;
  slot.names = std::move(names);
  slot.next = 0;
  std::strcpy(slot.uriPath, uriPath.c_str());
  return index;
}

OjfsDirEntry* gfsReaddir(int32_t handle) {
  // Cleared first, so a null result with no error means the end of the listing rather than a bad
  // handle.
  gError = OJFS_ERR_NONE;
  if (handle < 0 || handle >= kGfsSlots ||
      (gSlots[handle].kind != SlotKind::Listing && gSlots[handle].kind != SlotKind::Roots)) {
    gError = OJFS_ERR_BAD_HANDLE;
    return nullptr;
  }
  Slot& slot = gSlots[handle];
  if (slot.kind == SlotKind::Roots) {
    if (slot.next >= static_cast<size_t>(gRootCount)) return nullptr;
    const RootCopy& root = gRoots[slot.next++];
    // Roots are listed as "//" plus the root name.
    std::snprintf(slot.entryName, sizeof slot.entryName, "//%s", root.name);
    slot.entry = OjfsDirEntry{0, 26, 0, slot.entryName};
    return &slot.entry;
  }
  while (slot.next < slot.names.size()) {
    const Listed& listed = slot.names[slot.next++];
    // The directory's own "." and ".." entries are skipped.
    if (listed.name == "." || listed.name == "..") continue;
    const std::string entryName = std::string(slot.uriPath) + listed.name;  // fits: checked when listed
    std::snprintf(slot.entryName, sizeof slot.entryName, "%s", entryName.c_str());
    // The pointer stays valid until the next readdir or close on this handle.
    slot.entry = OjfsDirEntry{0, listed.directory ? OJFS_FLAG_DIRECTORY : 0u, listed.size, slot.entryName};
    return &slot.entry;
  }
  return nullptr;
}

int32_t gfsClosedir(int32_t handle) {
  if (handle < 0 || handle >= kGfsSlots ||
      (gSlots[handle].kind != SlotKind::Listing && gSlots[handle].kind != SlotKind::Roots))
    return lFail(OJFS_ERR_BAD_HANDLE);
  lRelease(&gSlots[handle]);
  return 0;
}

int32_t gfsRewinddir(int32_t handle) {
  if (handle < 0 || handle >= kGfsSlots ||
      (gSlots[handle].kind != SlotKind::Listing && gSlots[handle].kind != SlotKind::Roots))
    return lFail(OJFS_ERR_BAD_HANDLE);
  // Restarts from the names read when the listing was opened; the directory is not read again.
  gSlots[handle].next = 0;
  return 0;
}

int32_t gfsShutdown() {
  // Closes every open file and drops every listing.
  for (Slot& slot : gSlots)
    if (slot.kind != SlotKind::Free) lRelease(&slot);
  return 0;
}

int32_t gfsLastError() { return gError; }

}  // namespace

// Unlike the connector calls, accepts the empty path and returns an empty result for it.
int32_t gfs_translatePath(const char* path, char* out) {
  int32_t root;
  return lTranslate(path, out, &root);
}

int32_t gfs_connectorInit(OjfsConnector* connector) {
  std::strcpy(connector->description, "General-File-System Connector");
  connector->scheme = "gfs";
  // The operations go in the order that OjfsOperations declares.
  connector->operations =
      OjfsOperations{gfsOpen,     gfsClose,     gfsRead,     gfsWrite,          gfsSeek,    gfsTell,
                     gfsFlush,    gfsFstat,     gfsTruncate, gfsDelete,         gfsRename,  gfsFreeSpace,
                     gfsStat,     gfsMkdir,     gfsRmdir,    gfsCreateWithSize, gfsOpendir, gfsReaddir,
                     gfsClosedir, gfsRewinddir, gfsShutdown, gfsLastError};
  // Releases any slots left from an earlier setup before the roots are rebuilt.
  gfsShutdown();
  gError = OJFS_ERR_NONE;
  gRootCount = 0;
  for (int32_t i = 0; i < kOjfsGfsRootCount; ++i) {
    // Writes into the next unused copy, so a root whose URI fails to translate is skipped, and its
    // copy is reused by the next root.
    RootCopy& root = gRoots[gRootCount];
    const char* name = kOjfsRoots[i].uri + std::strlen("gfs://");
    std::strncpy(root.name, name, sizeof root.name - 1);
    root.name[sizeof root.name - 1] = '\0';
    root.length = static_cast<int32_t>(std::strlen(root.name));
    if (ojfs_uriToPhysical(kOjfsRoots[i].uri, root.physical) != 0) continue;
    const size_t n = std::strlen(root.physical);
    // A trailing backslash is added when missing and there is room for it.
    if ((n == 0 || root.physical[n - 1] != '\\') && n + 1 < sizeof root.physical)
      std::strcat(root.physical, "\\");
    ++gRootCount;
  }
  return 0;
}
