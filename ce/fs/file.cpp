// File handles (see file.h).
//
// A handle of a regular file keeps its file pointer itself and reads and
// writes at it (pread, pwrite): moving or asking for the pointer costs no
// system call, which matters to the record stores, whose every operation
// asks for and moves the pointer several times. Only a move to the end asks
// the host (for the size), and a target past 2 GiB is checked by the host as
// its own lseek would. Any other kind of file keeps the host's pointer.
// Invariant: for a regular file the host's pointer of the descriptor is never
// used; `position` under `lock` is the handle's file pointer.
//
// A regular file opened with share mode 0 keeps its size from the open's
// status until the handle writes or cuts it: its exclusive lock keeps every
// other open, of this process or another, out meanwhile, so the size cannot
// change under it, and asking for the size (the readers do, right after the
// open) costs no second status. Any sharing handle asks the host each time.
#include "ce/fs/file.h"

#include <errno.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <string>

#include "ce/base/lasterror.h"
#include "ce/fs/fserror.h"
#include "ce/fs/pathmap.h"
#include "ce/fs/testhooks.h"

namespace {

struct FileObject {
  KernelObject header;
  int fd;
  bool canRead;
  bool canWrite;
  bool regular;  // the handle keeps the file pointer (see the head comment)
  std::mutex lock;
  int64_t position = 0;  // guarded by lock
  int64_t knownSize;     // guarded by lock; -1: ask the host (see the head comment)
};

// The largest target a move sets without asking the host: every host file
// system holds a file of 2 GiB.
constexpr int64_t kUncheckedTarget = INT32_MAX;

// The most one read call transfers on the host (Linux's cap); a regular
// file's read of up to this many bytes comes short only at the file's end.
constexpr DWORD kLargestWholeRead = 0x7ffff000;

BOOL lClose(HANDLE handle) {
  auto* file = reinterpret_cast<FileObject*>(vsCeObject_get(handle, KernelObjectKind::File));
  if (file == nullptr) return FALSE;
  file->header.magic = 0;
  close(file->fd);
  delete file;
  return TRUE;
}

// Registers the close function with the first file opened.
const bool gCloserSet = (vsCeObject_setCloser(KernelObjectKind::File, lClose), true);

FileObject* lFile(HANDLE handle) {
  auto* file = reinterpret_cast<FileObject*>(vsCeObject_get(handle, KernelObjectKind::File));
  if (file == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return file;
}

// Moves the file pointer of a regular file as lseek would: the new pointer,
// or -1 with errno set (EINVAL for a negative or overflowing target, and
// whatever the host says of a target past kUncheckedTarget). With the lock.
int64_t lMove(FileObject* file, int64_t offset, int whence) {
  int64_t base = 0;
  if (whence == SEEK_CUR) {
    base = file->position;
  } else if (whence == SEEK_END) {
    base = file->knownSize;
    struct stat st;
    if (base < 0) {
      if (fstat(file->fd, &st) != 0) return -1;
      base = st.st_size;
    }
  }
  int64_t target = 0;
  if (__builtin_add_overflow(base, offset, &target) || target < 0) {
    errno = EINVAL;
    return -1;
  }
  if (target > kUncheckedTarget && lseek(file->fd, static_cast<off_t>(target), SEEK_SET) < 0) return -1;
  file->position = target;
  return target;
}

HANDLE lFail(int fd, int err, const std::string& path, DWORD existsCode) {
  if (fd >= 0) close(fd);
  vsCeFs_fail(err, path, existsCode);
  return INVALID_HANDLE_VALUE;
}

}  // namespace

FILETIME vsCeFs_fileTime(int64_t seconds, int64_t nanoseconds) {
  const int64_t ticks = seconds * 10000000 + nanoseconds / 100 + 116444736000000000LL;
  const uint64_t value = ticks < 0 ? 0 : static_cast<uint64_t>(ticks);
  return FILETIME{static_cast<DWORD>(value), static_cast<DWORD>(value >> 32)};
}

HANDLE CreateFileW(const WCHAR* path, DWORD access, DWORD shareMode, SECURITY_ATTRIBUTES*, DWORD disposition,
                   DWORD, HANDLE) {
  (void)gCloserSet;
  const bool canRead = (access & GENERIC_READ) != 0;
  const bool canWrite = (access & GENERIC_WRITE) != 0;
  int flags = O_CLOEXEC | (canWrite ? (canRead ? O_RDWR : O_WRONLY) : O_RDONLY);
  // A file opened as it is may be opened by the path mapping's own lookup.
  const bool asItIs = disposition == OPEN_EXISTING || (disposition == TRUNCATE_EXISTING && canWrite);
  std::string host;
  int fd = -1;
  if (!(asItIs ? vsCeFs_openExisting(path, flags, &host, &fd) : vsCeFs_hostPath(path, &host)))
    return INVALID_HANDLE_VALUE;
  if (fd == kVsCeFsNoSuchFile || fd == kVsCeFsNoSuchPath) {
    SetLastError(fd == kVsCeFsNoSuchFile ? ERROR_FILE_NOT_FOUND : ERROR_PATH_NOT_FOUND);
    return INVALID_HANDLE_VALUE;
  }
  bool existed = false;
  switch (disposition) {
    case CREATE_NEW:
      fd = open(host.c_str(), flags | O_CREAT | O_EXCL, 0666);
      break;
    case CREATE_ALWAYS:
    case OPEN_ALWAYS:
      fd = open(host.c_str(), flags | O_CREAT | O_EXCL, 0666);
      if (fd < 0 && errno == EEXIST) {
        existed = true;
        fd = open(host.c_str(), flags);
      }
      break;
    case OPEN_EXISTING:
      if (fd < 0) fd = open(host.c_str(), flags);
      break;
    case TRUNCATE_EXISTING:
      if (!canWrite) {
        SetLastError(ERROR_INVALID_PARAMETER);
        return INVALID_HANDLE_VALUE;
      }
      if (fd < 0) fd = open(host.c_str(), flags);
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_HANDLE_VALUE;
  }
  if (fd < 0) return lFail(-1, errno, host, ERROR_FILE_EXISTS);
  struct stat st;
  if (fstat(fd, &st) != 0) return lFail(fd, errno, host, ERROR_FILE_EXISTS);
  if (S_ISDIR(st.st_mode)) return lFail(fd, EISDIR, host, ERROR_FILE_EXISTS);
  if (flock(fd, (shareMode == 0 ? LOCK_EX : LOCK_SH) | LOCK_NB) != 0)
    return lFail(fd, errno == EWOULDBLOCK ? EWOULDBLOCK : errno, host, ERROR_FILE_EXISTS);
  const bool truncated = disposition == CREATE_ALWAYS || disposition == TRUNCATE_EXISTING;
  if (truncated && ftruncate(fd, 0) != 0) return lFail(fd, errno, host, ERROR_FILE_EXISTS);
  const bool regular = S_ISREG(st.st_mode);
  const int64_t knownSize =
      regular && shareMode == 0 ? (truncated ? 0 : static_cast<int64_t>(st.st_size)) : -1;
  auto* file = new FileObject{
      {kKernelObjectMagic, KernelObjectKind::File}, fd, canRead, canWrite, regular, {}, 0, knownSize};
  SetLastError(existed ? ERROR_ALREADY_EXISTS : ERROR_SUCCESS);
  return file;
}

BOOL ReadFile(HANDLE handle, void* buffer, DWORD count, DWORD* read, OVERLAPPED*) {
  FileObject* file = lFile(handle);
  if (file == nullptr) return FALSE;
  if (read != nullptr) *read = 0;
  if (!file->canRead) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(file->lock);
  DWORD done = 0;
  while (done < count) {
    char* at = static_cast<char*>(buffer) + done;
    const DWORD asked = count - done;
    const ssize_t n =
        file->regular ? ::pread(file->fd, at, asked, file->position + done) : ::read(file->fd, at, asked);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      file->position += done;
      return vsCeFs_fail(errno, "", ERROR_FILE_EXISTS);
    }
    if (n == 0) break;
    done += static_cast<DWORD>(n);
    // A regular file's read comes short only at its end, or at the host's
    // cap of one call: no second call to be told the end.
    if (file->regular && static_cast<DWORD>(n) < asked && asked <= kLargestWholeRead) break;
  }
  file->position += done;
  if (read != nullptr) *read = done;
  return TRUE;
}

BOOL WriteFile(HANDLE handle, const void* buffer, DWORD count, DWORD* written, OVERLAPPED*) {
  FileObject* file = lFile(handle);
  if (file == nullptr) return FALSE;
  if (written != nullptr) *written = 0;
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  // The fatal call of the kill hook writes half its bytes, then dies.
  const bool fatal = vsCeFs_countMutation();
  const DWORD goal = fatal ? count / 2 : count;
  std::lock_guard<std::mutex> guard(file->lock);
  file->knownSize = -1;
  DWORD done = 0;
  while (done < goal) {
    const char* at = static_cast<const char*>(buffer) + done;
    const ssize_t n = file->regular ? ::pwrite(file->fd, at, goal - done, file->position + done)
                                    : ::write(file->fd, at, goal - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      file->position += done;
      if (written != nullptr) *written = done;
      return vsCeFs_fail(n < 0 ? errno : ENOSPC, "", ERROR_FILE_EXISTS);
    }
    done += static_cast<DWORD>(n);
  }
  file->position += done;
  if (fatal) vsCeFs_killNow();
  if (written != nullptr) *written = done;
  return TRUE;
}

DWORD SetFilePointer(HANDLE handle, LONG distance, LONG* distanceHigh, DWORD method) {
  FileObject* file = lFile(handle);
  if (file == nullptr) return INVALID_SET_FILE_POINTER;
  const int64_t offset =
      distanceHigh != nullptr
          ? static_cast<int64_t>((static_cast<uint64_t>(static_cast<uint32_t>(*distanceHigh)) << 32) |
                                 static_cast<uint32_t>(distance))
          : distance;
  int whence;
  switch (method) {
    case FILE_BEGIN:
      whence = SEEK_SET;
      break;
    case FILE_CURRENT:
      whence = SEEK_CUR;
      break;
    case FILE_END:
      whence = SEEK_END;
      break;
    default:
      SetLastError(ERROR_INVALID_PARAMETER);
      return INVALID_SET_FILE_POINTER;
  }
  std::lock_guard<std::mutex> guard(file->lock);
  const int64_t at =
      file->regular ? lMove(file, offset, whence) : lseek(file->fd, static_cast<off_t>(offset), whence);
  if (at < 0) {
    vsCeFs_fail(errno, "", ERROR_FILE_EXISTS);
    return INVALID_SET_FILE_POINTER;
  }
  if (distanceHigh != nullptr) *distanceHigh = static_cast<LONG>(static_cast<uint64_t>(at) >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(at);
}

BOOL SetEndOfFile(HANDLE handle) {
  FileObject* file = lFile(handle);
  if (file == nullptr) return FALSE;
  if (vsCeFs_countMutation()) vsCeFs_killNow();
  if (!file->canWrite) {
    SetLastError(ERROR_ACCESS_DENIED);
    return FALSE;
  }
  std::lock_guard<std::mutex> guard(file->lock);
  file->knownSize = -1;
  const off_t at = file->regular ? file->position : lseek(file->fd, 0, SEEK_CUR);
  if (at < 0 || ftruncate(file->fd, at) != 0) return vsCeFs_fail(errno, "", ERROR_FILE_EXISTS);
  return TRUE;
}

BOOL FlushFileBuffers(HANDLE handle) {
  FileObject* file = lFile(handle);
  if (file == nullptr) return FALSE;
  if (vsCeFs_countMutation()) vsCeFs_killNow();
  if (!vsCeFs_flushSkipped() && fsync(file->fd) != 0) return vsCeFs_fail(errno, "", ERROR_FILE_EXISTS);
  return TRUE;
}

DWORD GetFileSize(HANDLE handle, DWORD* sizeHigh) {
  FileObject* file = lFile(handle);
  if (file == nullptr) return INVALID_FILE_SIZE;
  int64_t known;
  {
    std::lock_guard<std::mutex> guard(file->lock);
    known = file->knownSize;
  }
  struct stat st;
  if (known < 0 && fstat(file->fd, &st) != 0) {
    vsCeFs_fail(errno, "", ERROR_FILE_EXISTS);
    return INVALID_FILE_SIZE;
  }
  const uint64_t size = static_cast<uint64_t>(known >= 0 ? known : st.st_size);
  if (sizeHigh != nullptr) *sizeHigh = static_cast<DWORD>(size >> 32);
  SetLastError(ERROR_SUCCESS);
  return static_cast<DWORD>(size);
}

FILE* _wfopen(const WCHAR* path, const WCHAR* mode) {
  std::string host;
  if (mode == nullptr || !vsCeFs_hostPath(path, &host)) return nullptr;
  std::string narrow;
  for (const WCHAR* m = mode; *m != 0; ++m) {
    if (*m != u'r' && *m != u'w' && *m != u'a' && *m != u'b' && *m != u'+') {
      SetLastError(ERROR_INVALID_PARAMETER);
      return nullptr;
    }
    narrow.push_back(static_cast<char>(*m));
  }
  if (narrow.empty()) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return nullptr;
  }
  FILE* stream = std::fopen(host.c_str(), (narrow + "e").c_str());
  if (stream == nullptr) vsCeFs_fail(errno, host, ERROR_FILE_EXISTS);
  return stream;
}
