// The image-less core for tests (see core_start.h).
#include "tests/core/core_start.h"

#include <cstdio>
#include <cstring>

#include "ce/substrate/low_memory.h"
#include "ce/substrate/vm_sections.h"
#include "vm/core/loader/class_loading.h"
#include "vm/core/loader/class_path.h"
#include "vm/core/loader/image_less_start.h"
#include "vm/core/memory/heap_verifier.h"
#include "vm/core/memory/java_heap.h"
#include "vm/core/model/vm_globals.h"
#include "vm/core/startup/memory_split.h"
#include "vm/core/startup/vm_control.h"
#include "vm/core/startup/vm_flags.h"
#include "vm/services/lifecycle/mem_file.h"

namespace {

// Holds copies of the data and bss sections, of the heap from heapLow up to the allocation top,
// and of the side table.
struct Snapshot {
  std::vector<uint8_t> data;
  std::vector<uint8_t> bss;
  std::vector<uint8_t> heap;
  std::vector<uint8_t> side;
};

Snapshot gSnapshot;

// Archive bytes live in low memory for the memory files; kept for the process.
const uint8_t* lowCopy(const std::vector<uint8_t>& bytes) {
  // An empty archive still gets one byte, so a null result means only that the allocation failed.
  auto* copy = static_cast<uint8_t*>(vsLow_alloc(bytes.empty() ? 1 : bytes.size()));
  if (copy != nullptr && !bytes.empty()) std::memcpy(copy, bytes.data(), bytes.size());
  return copy;
}

// The span from the side table up to the block table, plus 4 bytes for each block.
uint32_t sideTableBytes() {
  const JavaHeapState& h = vsJavaHeap;
  return (h.blockTable - h.sideTable) + 4 * h.geometry.blockCount;
}

}  // namespace

// Returns an empty vector when the file cannot be opened. A read error also ends the loop, and the
// bytes read so far are returned. Callers cannot tell an empty file from one they could not read.
std::vector<uint8_t> vsTestCore_readFile(const std::string& path) {
  std::vector<uint8_t> bytes;
  FILE* f = std::fopen(path.c_str(), "rb");
  if (f == nullptr) return bytes;
  uint8_t chunk[65536];
  size_t n;
  while ((n = std::fread(chunk, 1, sizeof chunk, f)) > 0) bytes.insert(bytes.end(), chunk, chunk + n);
  std::fclose(f);
  return bytes;
}

bool vsTestCore_boot(const std::vector<uint8_t>& library, const std::vector<uint8_t>& application,
                     uint32_t heapBytes) {
  // The heap plus an eighth plus 64 KiB. For the fuzz frame's 1 MiB that is 1048576 + 131072 +
  // 65536 = 1245184 bytes.
  const uint32_t area = heapBytes + heapBytes / 8 + 65536;
  void* memory = vsLow_alloc(area);
  const uint8_t* sys = lowCopy(library);
  const uint8_t* app = lowCopy(application);
  if (memory == nullptr || sys == nullptr || app == nullptr) return false;
  vsVm_sizeHeap({vsWord_fromPointer(memory), area}, 0, 0);
  vsVmFlags().HeapMin = static_cast<int32_t>(heapBytes);
  vsVmFlags().HeapCapacity = static_cast<int32_t>(heapBytes);
  // Anything but 1 from the heap set-up fails the boot.
  if (vsJavaHeap_setup(0, 0) != 1) return false;
  vsMemFile_register(kSystemLibraryName, sys, nullptr, static_cast<uint32_t>(library.size()));
  vsMemFile_register("/app.jar", app, nullptr, static_cast<uint32_t>(application.size()));
  // The class path names the two memory files registered just above.
  if (vsClassPath_set("/sys.jar;/app.jar") == 0) return false;
  vsCore_startWithoutImage();
  // The start-up phase is cleared unless the VM is building an image.
  if (vsVmState().buildingImage == 0) vsVmState().startupPhase = 0;
  return true;
}

void vsTestCore_snapshot() {
  const VmSectionBounds b = vsSections_bounds();
  gSnapshot.data.assign(b.dataStart, b.dataEnd);
  gSnapshot.bss.assign(b.bssStart, b.bssEnd);
  const uint8_t* heap = vsWord_toPointer<uint8_t>(vsVmGlobals.heapLow);
  // Bytes above the allocation top are not kept, so a restore leaves them as they are.
  gSnapshot.heap.assign(heap, heap + (vsVmGlobals.allocationTop - vsVmGlobals.heapLow));
  const uint8_t* side = vsWord_toPointer<uint8_t>(vsJavaHeap.sideTable);
  gSnapshot.side.assign(side, side + sideTableBytes());
}

// Needs an earlier vsTestCore_snapshot, whose sizes drive every copy. The verifier's storage is
// released first. The heap and side-table addresses are read only after the data and bss copies.
void vsTestCore_restore() {
  // The copy puts back the variable that holds the heap verifier's storage.
  vsHeapVerifier_release();
  const VmSectionBounds b = vsSections_bounds();
  std::memcpy(b.dataStart, gSnapshot.data.data(), gSnapshot.data.size());
  std::memcpy(b.bssStart, gSnapshot.bss.data(), gSnapshot.bss.size());
  std::memcpy(vsWord_toPointer<uint8_t>(vsVmGlobals.heapLow), gSnapshot.heap.data(), gSnapshot.heap.size());
  std::memcpy(vsWord_toPointer<uint8_t>(vsJavaHeap.sideTable), gSnapshot.side.data(), gSnapshot.side.size());
}
