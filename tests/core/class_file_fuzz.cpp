// The frame of the class-file fuzz targets (see class_file_fuzz.h).
#include "tests/core/class_file_fuzz.h"

#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/core/core_start.h"
#include "vm/core/loader/class_loading.h"
#include "vm/core/memory/heap_allocators.h"
#include "vm/core/memory/object_size.h"
#include "vm/core/model/handles.h"
#include "vm/core/model/object_helpers.h"
#include "vm/core/model/symbols.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/exit_point.h"

namespace {

// The core's heap size, 1 MiB, passed to vsTestCore_boot.
constexpr uint32_t kHeapBytes = 1u << 20;
// Inputs above 256 KiB are dropped before the core is even started.
constexpr size_t kMaxInput = 1u << 18;
// The NUL after the name must fall within the first 256 bytes, so a name has at most 255 bytes.
constexpr size_t kMaxName = 256;

// Set only after start returns. A failed start aborts the process, so no later input ever sees a
// half-started core.
bool gStarted = false;

// Starts the core; a failure prints what was missing and ends the run.
void start(const VsClassFileFuzzTarget& target) {
  // An empty vector stands for both an unreadable file and an empty one; either aborts.
  const std::vector<uint8_t> library = vsTestCore_readFile(target.library);
  if (library.empty()) {
    std::fprintf(
        stderr,
        "class-file fuzz target: cannot read the system library %s; build it first "
        "(cmake --build <tree> --target system_library_jar, in the tree that makes the Java archives)\n",
        target.library);
    std::abort();
  }
  std::vector<uint8_t> application;
  if (target.application != nullptr) {
    application = vsTestCore_readFile(target.application);
    if (application.empty()) {
      std::fprintf(stderr, "class-file fuzz target: cannot read the application archive %s; build it first\n",
                   target.application);
      std::abort();
    }
  }
  static VmExitPoint point;
  // Declared volatile so that its value stays defined after a longjmp back to the setjmp above.
  const char* volatile failed = nullptr;
  // A nonzero return means a fatal VM error jumped back here. The point is removed before the
  // failure is reported.
  if (setjmp(point.buffer) != 0) {
    vsExitPoint_remove(&point);
    failed = "the VM ended while starting (its error is printed above)";
  } else {
    vsExitPoint_push(&point);
    if (target.beforeBoot != nullptr) target.beforeBoot();
    if (!vsTestCore_boot(library, application, kHeapBytes)) {
      failed = "the core did not start";
    } else if (target.afterBoot != nullptr && !target.afterBoot()) {
      failed = "the target's own set-up after the start failed";
    }
    // The point is also removed on the normal path, so none stays pushed after start.
    vsExitPoint_remove(&point);
  }
  if (failed != nullptr) {
    std::fprintf(stderr, "class-file fuzz target: %s over the system library %s\n", failed, target.library);
    std::abort();
  }
  // The snapshot is taken only after a complete start, including afterBoot. Every later restore
  // therefore returns to the state that follows the target's own set-up.
  vsTestCore_snapshot();
}

void loadAndStep(const VsClassFileFuzzTarget& target, const uint8_t* name, size_t nameLength,
                 const uint8_t* classFile, size_t size) {
  static VmExitPoint point;
  // A fatal error during the load or the step only ends this input. The caller still runs the
  // check and the heap walk.
  if (setjmp(point.buffer) != 0) {
    vsExitPoint_remove(&point);
    return;
  }
  vsExitPoint_push(&point);
  VmHandle symbol, bytes, cls;
  // The name length and size are cast to int32_t; kMaxName and kMaxInput keep both far inside its
  // range.
  vsHandle_push(&symbol, vsSymbol_intern(name, static_cast<int32_t>(nameLength), false));
  vsHandle_push(&bytes, vsJavaHeap_newByteArray(static_cast<int32_t>(size)));
  vsHandle_push(&cls, 0);
  // If either allocation yields 0, nothing is loaded, but the step still runs with cls holding 0.
  if (symbol.object != 0 && bytes.object != 0) {
    // An empty class file gives an empty byte array, and the copy is skipped.
    if (size != 0) std::memcpy(vsRef_as<ByteArray>(bytes.object)->elements, classFile, size);
    ClassLookup lookup;
    vsClassLookup_init(&lookup, &symbol.object, 1, 0, bytes.object);
    cls.object = vsClass_findOrLoad(&lookup);
    // The loader's refusals are fuzz_classfile's to check.
    vsPendingException() = 0;
  }
  if (target.step != nullptr) target.step(&cls.object);
  vsHandle_close(&symbol);
  // Cleared again after the step, so an exception it leaves does not carry into the next input.
  vsPendingException() = 0;
  vsExitPoint_remove(&point);
}

}  // namespace

void vsClassFileFuzz_run(const VsClassFileFuzzTarget& target, const uint8_t* data, size_t size) {
  if (size > kMaxInput) return;
  if (!gStarted) {
    start(target);
    gStarted = true;
  } else {
    // Every input after the first starts from the snapshot taken at the start.
    vsTestCore_restore();
  }
  // The search is bounded by the smaller of size and 256. For {'A', 0, 0xCA, 0xFE} the NUL is at
  // index 1, so nameLength is 1 and the class file is the 2 bytes at data + 2. An input with no
  // NUL in range is ignored.
  const void* nul = std::memchr(data, 0, size < kMaxName ? size : kMaxName);
  if (nul == nullptr) return;
  const size_t nameLength = static_cast<size_t>(static_cast<const uint8_t*>(nul) - data);
  loadAndStep(target, data, nameLength, data + nameLength + 1, size - nameLength - 1);
  // A failed target check or a heap walk that does not reach the allocation top aborts the whole
  // run.
  if ((target.check != nullptr && !target.check()) || !vsJavaHeap_walksToTop()) std::abort();
}
