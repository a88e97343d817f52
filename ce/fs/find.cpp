// Directory enumeration (see find.h).
#include "ce/fs/find.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <string>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"
#include "ce/fs/dirops.h"
#include "ce/fs/file.h"
#include "ce/fs/fserror.h"
#include "ce/fs/pathmap.h"

namespace {

// A search handle: the matching names are listed and sorted once, when the search opens, and
// `next` indexes the first one not yet handed out, so later changes to the directory are not seen
// by the search.
struct FindObject {
  KernelObject header;
  std::string directory;  // host path
  std::vector<std::string> names;
  size_t next;
  std::string path;  // the host path of the name being filled, its storage kept from name to name
};

// Returns FALSE without setting the last error when the handle is not a live search; FindClose
// sets ERROR_INVALID_HANDLE itself.
BOOL closeFind(HANDLE handle) {
  auto* find = reinterpret_cast<FindObject*>(vsCeObject_get(handle, KernelObjectKind::Find));
  if (find == nullptr)
    return FALSE;
  find->header.magic = 0;
  delete find;
  return TRUE;
}

// Registered during static initialisation; the reference in FindFirstFileW keeps this definition
// in use.
const bool gFindCloserSet = (vsCeObject_setCloser(KernelObjectKind::Find, closeFind), true);

// Three bytes per UTF-16 unit is room for the longest result; a failed conversion gives an empty
// pattern, which matches no entry name.
std::string lUtf8(const std::u16string& text) {
  std::string out(text.size() * 3, '\0');
  const int n = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(),
                                    static_cast<int>(out.size()), nullptr, nullptr);
  out.resize(n > 0 ? static_cast<size_t>(n) : 0);
  return out;
}

// Fills data with the name and its host attributes; false when the name
// does not fit cFileName.
bool lFill(FindObject* find, const std::string& name, WIN32_FIND_DATAW* data) {
  WCHAR wide[MAX_PATH];
  // At most MAX_PATH - 1 units are written, keeping cFileName[n] free for the terminator.
  const int n = MultiByteToWideChar(CP_UTF8, 0, name.data(), static_cast<int>(name.size()), wide, MAX_PATH - 1);
  if (n <= 0)
    return false;
  *data = WIN32_FIND_DATAW{};
  for (int i = 0; i < n; ++i)
    data->cFileName[i] = wide[i];
  data->cFileName[n] = 0;
  struct stat st;
  find->path.assign(find->directory).append("/").append(name);
  // stat follows links, so a link is described by its target; a name whose stat fails (a dangling
  // link, or an entry removed since the listing) is still returned, marked normal with zero times
  // and size.
  if (stat(find->path.c_str(), &st) == 0) {
    data->dwFileAttributes = vsCeFs_attributes(st.st_mode);
    data->ftCreationTime = vsCeFs_fileTime(st.st_ctim.tv_sec, st.st_ctim.tv_nsec);
    data->ftLastAccessTime = vsCeFs_fileTime(st.st_atim.tv_sec, st.st_atim.tv_nsec);
    data->ftLastWriteTime = vsCeFs_fileTime(st.st_mtim.tv_sec, st.st_mtim.tv_nsec);
    const uint64_t size = S_ISDIR(st.st_mode) ? 0 : static_cast<uint64_t>(st.st_size);
    data->nFileSizeHigh = static_cast<DWORD>(size >> 32);
    data->nFileSizeLow = static_cast<DWORD>(size);
  } else {
    data->dwFileAttributes = FILE_ATTRIBUTE_NORMAL;
  }
  return true;
}

// Steps to the next name that fits; false at the end.
bool lNext(FindObject* find, WIN32_FIND_DATAW* data) {
  // next moves past a name that does not fit too, so it is skipped for good rather than retried.
  while (find->next < find->names.size())
    if (lFill(find, find->names[find->next++], data))
      return true;
  return false;
}

}  // namespace

HANDLE FindFirstFileW(const WCHAR* pattern, WIN32_FIND_DATAW* data) {
  (void)gFindCloserSet;
  // Split at the last slash: "\Temp\*.txt" gives "\Temp" and "*.txt", and "\*" gives "\" and "*";
  // a pattern with no slash fails as a missing path.
  std::u16string directory, last;
  if (data == nullptr || !vsCeFs_splitLast(pattern, &directory, &last)) {
    SetLastError(pattern == nullptr || data == nullptr ? ERROR_INVALID_PARAMETER : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  // The mapping's one lookup opens a directory that exists as spelt
  // through no link, and that descriptor is listed.
  std::string host;
  int fd = -1;
  if (!vsCeFs_openExisting(directory.c_str(), O_RDONLY | O_DIRECTORY, &host, &fd))
    return INVALID_HANDLE_VALUE;
  if (fd == kVsCeFsNoSuchFile || fd == kVsCeFsNoSuchPath) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  auto* find = new FindObject{{kKernelObjectMagic, KernelObjectKind::Find}, host, {}, 0, {}};
  struct Listing {
    std::string match;
    std::vector<std::string>* names;
  } listing{lUtf8(last), &find->names};
  // A lambda with no captures converts to the plain function pointer the listers take; context
  // carries the pattern and the list to fill.
  const auto each = [](void* context, std::string_view name) {
    auto* l = static_cast<Listing*>(context);
    if (vsCeFs_matchPattern(l->match, name))
      l->names->emplace_back(name);
  };
  bool listed = true;
  // A descriptor from the lookup is listed and closed, with no failure to report; only a listing
  // by host path can fail, leaving errno set.
  if (fd >= 0)
    vsCeFs_listOpenDirectory(fd, each, &listing);
  else
    listed = vsCeFs_listDirectory(host.c_str(), each, &listing);
  if (!listed) {
    const int error = errno;
    delete find;
    SetLastError(error == ENOTDIR || error == ENOENT ? ERROR_PATH_NOT_FOUND
                                                     : vsCeFs_errorFromErrno(error, host, ERROR_FILE_EXISTS));
    return INVALID_HANDLE_VALUE;
  }
  // Byte order, so the order of results does not depend on the host directory's order.
  std::sort(find->names.begin(), find->names.end());
  // When no listed name fits, no handle is made and the search fails as finding no file.
  if (!lNext(find, data)) {
    delete find;
    SetLastError(ERROR_FILE_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  return find;
}

BOOL FindNextFileW(HANDLE handle, WIN32_FIND_DATAW* data) {
  auto* find = reinterpret_cast<FindObject*>(vsCeObject_get(handle, KernelObjectKind::Find));
  if (find == nullptr || data == nullptr) {
    SetLastError(find == nullptr ? ERROR_INVALID_HANDLE : ERROR_INVALID_PARAMETER);
    return FALSE;
  }
  // Once the names run out, every later call fails this way; the handle stays open until
  // FindClose.
  if (!lNext(find, data)) {
    SetLastError(ERROR_NO_MORE_FILES);
    return FALSE;
  }
  return TRUE;
}

BOOL FindClose(HANDLE handle) {
  if (!closeFind(handle)) {
    SetLastError(ERROR_INVALID_HANDLE);
    return FALSE;
  }
  return TRUE;
}
