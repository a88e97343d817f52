// Open native files (see native_file.h).
#include "vm/services/lifecycle/native_file.h"

#include "ce/substrate/vm_sections.h"
#include "port/random_access_file.h"
#include "vm/core/natives/native_list.h"
#include "vm/services/memory/memory_service.h"

namespace {

// The list of open handles: null until the first add makes it, and null again after closeAll frees
// it.
VS_VMBSS(VmPtr<VsList>) gFiles = {};

VmWord itemOf(int32_t handle) { return static_cast<VmWord>(handle == 0 ? -1 : handle); }

}  // namespace

int32_t vsNativeFile_add(int32_t handle) {
  if (!gFiles) {
    auto* list = static_cast<VsList*>(vsMemory_allocPointer(sizeof(VsList)));
    if (list == nullptr) return -1;
    vsList_init(list);
    gFiles = list;
  }
  return vsList_append(gFiles.get(), itemOf(handle));
}

void vsNativeFile_remove(int32_t handle) {
  if (gFiles) vsList_remove(gFiles.get(), itemOf(handle));
}

void vsNativeFile_closeAll() {
  VsList* list = gFiles.get();
  if (list == nullptr) return;
  // Items come off the front until the head word is 0, so handles close in the order they were
  // added (0, 7, 9 in the glue test).
  while (list->head != 0) {
    const int32_t item = static_cast<int32_t>(vsList_removeFirst(list));
    JkRandomAccessFileClose(item == -1 ? 0 : item);
  }
  vsMemory_freePointer(list);
  // Clearing the raw word makes a second closeAll return at once, and the next add build a fresh
  // list.
  gFiles.raw = 0;
}
