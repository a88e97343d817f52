// The toolkit's start-up native and lifecycle hooks (see
// component_natives.h).
#include "toolkit/component_natives.h"

#include "ce/substrate/vm_sections.h"
#include "ce/substrate/vm_word.h"
#include "toolkit/gui_event_bridge.h"
#include "toolkit/modules.h"
#include "toolkit/service_table.h"
#include "vm/core/natives/native_fields.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace {

struct StartState {
  VsVmHookTable hooks;
  VmPtr<int32_t> handleFieldCell;
};
VS_VMBSS(StartState) gStart;

// Stops the toolkit, and with it the bridge's waiting events.
int32_t stopAll() {
  const int32_t result = joeModules_finAll();
  joeBridge_reset();
  return result;
}

void onStopped(VmPtr<VsVmHookTable>*) { stopAll(); }

}  // namespace

int32_t joeNatives_start(const JoeServiceTable* table) {
  if (joeModules_initAll(0, nullptr, table) < 0) return 0;
  joeEvent_setListener(&joeBridge_listener);
  gStart.hooks = vsVmHooks_make(nullptr, nullptr, nullptr, &onStopped);
  if (vsVmHooks_register(&gStart.hooks) == 0) {
    stopAll();
    return 0;
  }
  auto* cell = static_cast<int32_t*>(table->memAlloc(sizeof(int32_t)));
  if (cell == nullptr) {
    // The hooks stay registered; onStopped finds nothing started.
    stopAll();
    return 0;
  }
  gStart.handleFieldCell = cell;
  const VmRef joeComponent = vsNativeMethod_lookupClass("com/vostel/joe/JoeComponent");
  if (joeComponent == 0) return 0;
  *cell = vsNativeMethod_getFieldId("joeHandle", "I", joeComponent);
  return 1;
}

int32_t joeNatives_handleFieldId() { return gStart.handleFieldCell ? *gStart.handleFieldCell.get() : -1; }

extern "C" void Java_com_vostel_joe_JoeComponent_startToolkit() {
  vsNativeMethod_setReturnInt(joeNatives_start(&joeServiceTable_vm));
}
