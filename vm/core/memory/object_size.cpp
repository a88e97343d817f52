// Object size rule (see object_size.h).
#include "vm/core/memory/object_size.h"

#include "vm/core/model/class_access.h"
#include "vm/core/model/kinds.h"
#include "vm/core/model/object_layout.h"
#include "vm/core/model/vm_globals.h"

uint32_t vsJavaHeap_objectSize(VmRef object) {
  return vsJavaHeap_objectSizeOfClass(object, vsObject_class(object));
}

bool vsJavaHeap_walksTo(VmWord end) {
  VmWord at = vsVmGlobals.heapLow;
  while (at < end) {
    const uint32_t size = vsJavaHeap_objectSize(at);
    if (size == 0) return false;
    at += size;
  }
  return at == end;
}

bool vsJavaHeap_walksToTop() { return vsJavaHeap_walksTo(vsVmGlobals.allocationTop); }
