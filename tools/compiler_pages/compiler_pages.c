/* Compiler page preload: the build's compilers and linkers, started with this
 * library in LD_PRELOAD, take their large memory in transparent huge pages.
 *
 * A compile here spends much of its time in page faults: g++ allocates its
 * garbage-collected heap in 2 MiB anonymous chunks and touches it page by
 * page, and every test unit maps the 90 MiB precompiled header privately
 * and writes into it, one copy-on-write fault per 4 KiB page. Where the
 * kernel hands out huge pages only to memory that asks for them, one fault
 * per 2 MiB replaces 512, and a test unit compiles in about half the CPU.
 *
 *   anonymous mapping >= 1 MiB           -> madvise(MADV_HUGEPAGE)
 *   private writable file map >= 8 MiB   -> anonymous huge-page mapping at
 *                                           the same place, filled by pread
 *
 * Invariants: what a program sees is what mmap would give it. A private
 * mapping of a file is a copy that the program alone writes, and whether it
 * sees later changes of the file is unspecified, so reading the file into
 * private memory is the same mapping; bytes past the end of the file read
 * as zero, where a file mapping would fault. When the copy cannot be made,
 * the real file mapping is made instead. madvise only advises: where the
 * kernel has no huge pages, everything behaves as without this library.
 * Programs of the product and the tests never run with it (it is set in the
 * compile and link launchers only). */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>
#include <sys/mman.h>
#include <sys/types.h>
#include <unistd.h>

enum {
  kAnonymousAtLeast = 1 << 20,
  kFileCopyAtLeast = 8 << 20,
};

typedef void *(*MmapFunction)(void *, size_t, int, int, int, off_t);

static MmapFunction realMmap(void) {
  static MmapFunction real;
  if (real == NULL) real = (MmapFunction)dlsym(RTLD_NEXT, "mmap");
  return real;
}

static int isPrivateFileCopy(size_t length, int prot, int flags, int fd) {
  return fd >= 0 && !(flags & MAP_ANONYMOUS) && (flags & MAP_TYPE) == MAP_PRIVATE && (prot & PROT_WRITE) &&
         !(prot & PROT_EXEC) && length >= kFileCopyAtLeast;
}

/* The file's bytes from offset, in a private anonymous mapping placed as the
 * file mapping would be; MAP_FAILED when it cannot be made. */
static void *copyOfFile(void *address, size_t length, int prot, int flags, int fd, off_t offset) {
  int anonymousFlags = (flags & ~MAP_TYPE) | MAP_PRIVATE | MAP_ANONYMOUS;
  void *copy = realMmap()(address, length, prot, anonymousFlags, -1, 0);
  if (copy == MAP_FAILED) return MAP_FAILED;
  madvise(copy, length, MADV_HUGEPAGE);
  size_t done = 0;
  while (done < length) {
    ssize_t got = pread(fd, (char *)copy + done, length - done, offset + (off_t)done);
    if (got == 0) break;
    if (got < 0) {
      if ((flags & MAP_FIXED) == 0) munmap(copy, length);
      return MAP_FAILED;
    }
    done += (size_t)got;
  }
  return copy;
}

void *mmap(void *address, size_t length, int prot, int flags, int fd, off_t offset) {
  if (isPrivateFileCopy(length, prot, flags, fd)) {
    void *copy = copyOfFile(address, length, prot, flags, fd, offset);
    if (copy != MAP_FAILED) return copy;
  }
  void *mapped = realMmap()(address, length, prot, flags, fd, offset);
  if (mapped != MAP_FAILED && (flags & MAP_ANONYMOUS) && length >= kAnonymousAtLeast)
    madvise(mapped, length, MADV_HUGEPAGE);
  return mapped;
}

void *mmap64(void *address, size_t length, int prot, int flags, int fd, off_t offset)
    __attribute__((alias("mmap")));
