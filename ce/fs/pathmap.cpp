// Path mapping (see pathmap.h).
#include "ce/fs/pathmap.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <limits.h>
#include <linux/openat2.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <cstdio>
#include <string_view>
#include <vector>

#include "ce/base/codepage.h"
#include "ce/base/lasterror.h"

namespace {

std::atomic<bool> gWarned{false};

char lFold(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool lEqualFolded(std::string_view a, std::string_view b) {
  if (a.size() != b.size())
    return false;
  for (size_t i = 0; i < a.size(); ++i)
    if (lFold(a[i]) != lFold(b[i]))
      return false;
  return true;
}

// A CE path in UTF-8, converted in one pass into room for the longest result
// (no UTF-16 unit takes more than three bytes): on the stack for a path of up
// to MAX_PATH units (every path a device's files use), on the heap past
// that. Empty when it cannot be converted.
class Utf8Path {
 public:
  explicit Utf8Path(const WCHAR* text) {
    size_t units = 0;
    while (text[units] != 0)
      ++units;
    if (units == 0 || units > INT_MAX / 3)
      return;
    char* out = stack_;
    if (units > kStackUnits) {
      heap_.resize(3 * units);
      out = heap_.data();
    }
    const int n = WideCharToMultiByte(CP_UTF8, 0, text, static_cast<int>(units), out, static_cast<int>(3 * units),
                                      nullptr, nullptr);
    if (n > 0)
      text_ = std::string_view(out, static_cast<size_t>(n));
  }
  Utf8Path(const Utf8Path&) = delete;  // the text may be a view of this object
  Utf8Path& operator=(const Utf8Path&) = delete;
  std::string_view text() const { return text_; }

 private:
  static constexpr size_t kStackUnits = 260;  // MAX_PATH
  char stack_[3 * kStackUnits];
  std::string heap_;
  std::string_view text_;
};

// The components of a path, in order: views of its text, kept on the stack
// for up to kStackCount components, on the heap past that.
class Components {
 public:
  void push_back(std::string_view name) {
    if (count_ < kStackCount) {
      stack_[count_++] = name;
      return;
    }
    if (heap_.empty())
      heap_.assign(stack_, stack_ + kStackCount);
    heap_.push_back(name);
    ++count_;
  }
  size_t size() const { return count_; }
  bool empty() const { return count_ == 0; }
  const std::string_view* data() const { return count_ > kStackCount ? heap_.data() : stack_; }
  const std::string_view& operator[](size_t i) const { return data()[i]; }
  const std::string_view* begin() const { return data(); }
  const std::string_view* end() const { return data() + count_; }

 private:
  static constexpr size_t kStackCount = 32;
  std::string_view stack_[kStackCount];
  std::vector<std::string_view> heap_;
  size_t count_ = 0;
};

// Calls each(context, name) for every entry of the open directory fd, then
// closes it.
void lListOpen(int fd, void (*each)(void* context, std::string_view name), void* context) {
  alignas(dirent64) char buffer[4096];
  for (;;) {
    const ssize_t got = getdents64(fd, buffer, sizeof buffer);
    if (got <= 0)
      break;
    for (ssize_t at = 0; at < got;) {
      const dirent64* e = reinterpret_cast<const dirent64*>(buffer + at);
      at += e->d_reclen;
      each(context, std::string_view(e->d_name, strnlen(e->d_name, sizeof e->d_name)));
    }
  }
  close(fd);
}

// The name in the open directory fd (closed here) that folds equal to name,
// into *best: false when there is none. This runs for every lookup of a
// name that does not exist as spelt.
bool lFindFolded(int fd, std::string_view name, std::string* best) {
  struct Search {
    std::string_view name;
    std::string* best;
    bool found;
  } search{name, best, false};
  lListOpen(
      fd,
      [](void* context, std::string_view entry) {
        auto* s = static_cast<Search*>(context);
        if (lEqualFolded(entry, s->name) && (!s->found || entry < *s->best)) {
          s->best->assign(entry);
          s->found = true;
        }
      },
      &search);
  return search.found;
}

// The host path opened through no symbolic link, the root's own directories
// and the last component included (one lookup in the kernel), or -1 with
// errno set.
int lOpenPlain(const std::string& host, uint64_t flags) {
  open_how how{};
  how.flags = flags | O_CLOEXEC;
  how.resolve = RESOLVE_NO_SYMLINKS;
  return static_cast<int>(syscall(SYS_openat2, AT_FDCWD, host.c_str(), &how, sizeof how));
}

// Whether host names an existing entry reached without any symbolic link.
// For such a path the walk below would find every component as spelt and
// no link, and give the path unchanged. False with errno set otherwise.
bool lPlainExisting(const std::string& host) {
  const int fd = lOpenPlain(host, O_PATH);
  if (fd < 0)
    return false;
  close(fd);
  return true;
}

bool lInside(const std::string& realRoot, const std::string& path) {
  return path == realRoot || (path.size() > realRoot.size() && path.compare(0, realRoot.size(), realRoot) == 0 &&
                              path[realRoot.size()] == '/');
}

// Whether a link in the CE directory of these components may leave the root.
bool lProgramLinkDirectory(const std::string_view* parents, size_t count) {
  if (count == 1)
    return lEqualFolded(parents[0], "windows");
  return count == 2 && lEqualFolded(parents[0], "program files") && lEqualFolded(parents[1], "vostel");
}

}  // namespace

bool vsCeFs_listDirectory(const char* dir, void (*each)(void* context, std::string_view name), void* context) {
  const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0)
    return false;
  lListOpen(fd, each, context);
  return true;
}

void vsCeFs_listOpenDirectory(int fd, void (*each)(void* context, std::string_view name), void* context) {
  lListOpen(fd, each, context);
}

namespace {

// The device root without its trailing slashes, a view of the environment.
bool lDeviceRoot(std::string_view* root) {
  const char* value = getenv("CE_ROOT");
  if (value == nullptr || *value == '\0') {
    if (!gWarned.exchange(true))
      std::fputs("CE_ROOT is not set\n", stderr);
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  *root = value;
  while (root->size() > 1 && root->back() == '/')
    root->remove_suffix(1);
  return true;
}

}  // namespace

bool vsCeFs_deviceRoot(std::string* root) {
  std::string_view value;
  if (!lDeviceRoot(&value))
    return false;
  root->assign(value);
  return true;
}

namespace {

// Every file operation maps its paths here, so the mapping takes one heap
// block, the host path it gives (the converted path and its components are
// on the stack), and a path that exists as spelt, through no link, costs one
// lookup instead of one per component. With an fd to fill, that lookup opens
// the file with openFlags, and *fd is the open file, -1 when the caller has
// yet to open the host path, kVsCeFsNoSuchFile or kVsCeFsNoSuchPath.
bool lMap(const WCHAR* cePath, std::string* hostPath, int openFlags, int* fd) {
  std::string_view root;
  if (!lDeviceRoot(&root))
    return false;
  const size_t rootLength = root.size();
  if (cePath == nullptr) {
    SetLastError(ERROR_INVALID_PARAMETER);
    return false;
  }
  const Utf8Path converted(cePath);
  const std::string_view path = converted.text();
  if (path.empty() || (path[0] != '\\' && path[0] != '/')) {
    SetLastError(ERROR_PATH_NOT_FOUND);
    return false;
  }
  Components components;
  size_t start = 0;
  while (start <= path.size()) {
    size_t end = path.find_first_of("\\/", start);
    if (end == std::string_view::npos)
      end = path.size();
    const std::string_view component(path.data() + start, end - start);
    start = end + 1;
    if (component.empty() || component == ".")
      continue;
    if (component == ".." || (components.empty() && lEqualFolded(component, ".ce"))) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
    components.push_back(component);
  }
  std::string current;
  current.reserve(rootLength + path.size() + 1);
  current.assign(root);
  for (const std::string_view name : components) {
    current += '/';
    current += name;
  }
  if (fd != nullptr && !components.empty()) {
    *fd = lOpenPlain(current, static_cast<uint64_t>(openFlags));
    if (*fd >= 0) {
      *hostPath = std::move(current);
      return true;
    }
  }
  // A plain path that fails to open for another reason than a missing name
  // maps as spelt, and the caller's own open gives the error. A failed open
  // for the path alone (O_PATH) was that look already.
  if (!components.empty() && (fd == nullptr || (errno != ENOENT && (openFlags & O_PATH) == 0)) &&
      lPlainExisting(current)) {
    *hostPath = std::move(current);
    return true;
  }
  // A name missing as spelt (a file not there, or spelt in another case) is
  // the common miss: the walk starts at the first missing name, in the
  // deepest directory on the way that opens as spelt through no link,
  // instead of looking at every component again. A directory that fails
  // with ENOENT is missing itself, and the one above it is tried; any other
  // failure (a link on the way) walks from the root.
  int directory = -1;
  size_t first = components.size();
  while (directory < 0 && first > 0 && errno == ENOENT) {
    --first;
    current.resize(current.size() - components[first].size() - 1);
    directory = lOpenPlain(current, O_RDONLY | O_DIRECTORY);
  }
  if (directory < 0) {
    first = 0;
    current.resize(rootLength);
  }
  // The directory of the first missing name opened where that name failed
  // with ENOENT: if no name there folds equal to it, an open can only fail
  // so, as a missing file when it is the last name, else as a missing path.
  const bool firstMissingListed = fd != nullptr && directory >= 0;
  char resolved[PATH_MAX];
  std::string folded;
  bool existing = true;
  bool trusted = false;  // inside a program link
  for (size_t i = first; i < components.size(); ++i) {
    const std::string_view name = components[i];
    const size_t parentLength = current.size();
    current += '/';
    current += name;
    struct stat st;
    if (existing && (directory >= 0 || lstat(current.c_str(), &st) != 0)) {
      current.resize(parentLength);
      if (directory < 0)
        directory = open(current.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
      existing = directory >= 0 && lFindFolded(directory, name, &folded);
      if (!existing && firstMissingListed && i == first)
        *fd = i + 1 == components.size() ? kVsCeFsNoSuchFile : kVsCeFsNoSuchPath;
      directory = -1;
      current += '/';
      current += existing ? std::string_view(folded) : name;
      existing = existing && lstat(current.c_str(), &st) == 0;
    }
    if (!existing || trusted || !S_ISLNK(st.st_mode))
      continue;
    if (lProgramLinkDirectory(components.data(), i)) {
      trusted = true;
      continue;
    }
    // The root is resolved only here: most paths cross no link.
    char resolvedRoot[PATH_MAX];
    const std::string root(current, 0, rootLength);
    const std::string realRoot = realpath(root.c_str(), resolvedRoot) != nullptr ? resolvedRoot : root;
    if (realpath(current.c_str(), resolved) == nullptr || !lInside(realRoot, resolved)) {
      SetLastError(ERROR_ACCESS_DENIED);
      return false;
    }
  }
  *hostPath = std::move(current);
  return true;
}

}  // namespace

bool vsCeFs_hostPath(const WCHAR* cePath, std::string* hostPath) { return lMap(cePath, hostPath, 0, nullptr); }

bool vsCeFs_openExisting(const WCHAR* cePath, int flags, std::string* hostPath, int* fd) {
  *fd = -1;
  return lMap(cePath, hostPath, flags, fd);
}

bool vsCeFs_splitLast(const WCHAR* cePath, std::u16string* directory, std::u16string* last) {
  if (cePath == nullptr)
    return false;
  const std::u16string path(cePath);
  const size_t slash = path.find_last_of(u"\\/");
  if (slash == std::u16string::npos)
    return false;
  *directory = slash == 0 ? std::u16string(1, path[0]) : path.substr(0, slash);
  *last = path.substr(slash + 1);
  return true;
}

bool vsCeFs_matchPattern(std::string_view pattern, std::string_view name) {
  if (pattern == "*.*" || pattern == "*")
    return true;
  // Iterative wildcard match with one back-tracking point.
  size_t p = 0, n = 0, star = std::string::npos, mark = 0;
  while (n < name.size()) {
    if (p < pattern.size() && (pattern[p] == '?' || lFold(pattern[p]) == lFold(name[n]))) {
      ++p;
      ++n;
    } else if (p < pattern.size() && pattern[p] == '*') {
      star = p++;
      mark = n;
    } else if (star != std::string::npos) {
      p = star + 1;
      n = ++mark;
    } else {
      return false;
    }
  }
  while (p < pattern.size() && pattern[p] == '*')
    ++p;
  return p == pattern.size();
}

void vsCeFs_reset() { gWarned.store(false); }
