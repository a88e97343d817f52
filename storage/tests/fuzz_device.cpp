// The storage fuzz targets' device root and input files (see fuzz_device.h).
#include "storage/tests/fuzz_device.h"

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdlib>

namespace {

// Made at the first vsStorageFuzz_root call and shared by every input of the run.
CeDeviceRoot* gRoot = nullptr;

void removeRoot() { delete gRoot; }

}  // namespace

CeDeviceRoot& vsStorageFuzz_root() {
  if (gRoot == nullptr) {
    // Set before the root is constructed; a host without a writable /dev/shm keeps its own TMPDIR.
    if (access("/dev/shm", W_OK) == 0) setenv("TMPDIR", "/dev/shm", 1);
    gRoot = new CeDeviceRoot;
    // Registered once, with the first creation.
    std::atexit(removeRoot);
  }
  return *gRoot;
}

void vsStorageFuzz_put(const std::string& path, const uint8_t* data, size_t size) {
  const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  // A short write traps at once; an empty input skips write, leaving the file truncated.
  if (fd < 0 || (size > 0 && write(fd, data, size) != static_cast<ssize_t>(size))) __builtin_trap();
  close(fd);
}
