// The run's launch record (see launch_record.h).
#include "vm/services/lifecycle/launch_record.h"

#include "ce/substrate/vm_sections.h"

namespace {

VS_VMBSS(VsLaunchRecord) gLaunch = {};
VS_VMBSS(uint32_t) gGeneration = 0;

}  // namespace

// The record is zeroed first, so the reserved words are 0, and the generation is raised so that
// copies read from an earlier filling stop matching.
void vsLaunch_setRecord(const VsLaunchSource& jar, const VsLaunchSource& jad) {
  gLaunch = {};
  gLaunch.jar = jar;
  gLaunch.jad = jad;
  ++gGeneration;
}

const VsLaunchRecord& vsLaunch_record() { return gLaunch; }

uint32_t vsLaunch_generation() { return gGeneration; }
