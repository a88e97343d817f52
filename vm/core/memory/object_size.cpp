// Object size rule (see object_size.h).
#include "vm/core/memory/object_size.h"

#include "vm/core/model/class_access.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/model/vm_globals.h"

uint32_t vsJavaHeap_objectSize(VmRef object) {
  return vsJavaHeap_objectSizeOfClass(object, vsObject_class(object));
}

// The walk is a consistency check over the whole heap, which the class-file
// fuzz targets run after every input. Under clang the size rule (called
// here directly, so that flatten reaches it) is inlined into the walk, and
// coverage-guided builds leave the walk out of their feedback: a trace call
// per object and comparison made it a third of an input's time. Its loads
// keep every sanitizer check.
#if defined(__clang__)
#define VS_HEAP_WALK_ATTRIBUTES __attribute__((flatten, no_sanitize("coverage")))
#else
#define VS_HEAP_WALK_ATTRIBUTES
#endif

VS_HEAP_WALK_ATTRIBUTES bool vsJavaHeap_walksTo(VmWord end) {
  VmWord at = vsVmGlobals.heapLow;
  while (at < end) {
    const uint32_t size = vsJavaHeap_objectSizeOfClass(at, vsObject_class(at));
    if (size == 0) return false;
    at += size;
  }
  return at == end;
}

bool vsJavaHeap_walksToTop() { return vsJavaHeap_walksTo(vsVmGlobals.allocationTop); }
