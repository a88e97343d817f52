// Typed 32-bit handles (see handle_table.h).
#include "ce/base/handle_table.h"

#include "ce/base/lasterror.h"

namespace {
constexpr uint32_t kSlotBits = 16;
constexpr uint32_t kGenerationBits = 12;
// The slot field stores the index plus one, so a field of 0 never names a slot and at most 65,535
// slots exist.
constexpr uint32_t kMaxSlots = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
constexpr uint32_t kKinds = 16;
static_assert(static_cast<uint32_t>(CeHandleKind::Internet) < kKinds, "a kind takes 4 bits");

// The tables of the free functions, made on first use and never destroyed:
// the objects they name stay reachable until the process ends.
VsHandleTable& tableOf(CeHandleKind kind) {
  // One mutex guards the lazy creation of every kind's table.
  static std::mutex lock;
  static VsHandleTable* tables[kKinds];
  std::lock_guard<std::mutex> guard(lock);
  VsHandleTable*& table = tables[static_cast<uint32_t>(kind) % kKinds];
  if (table == nullptr) table = new VsHandleTable(kind);
  return *table;
}
}  // namespace

VsHandleTable::VsHandleTable(CeHandleKind kind) : kind_(static_cast<uint32_t>(kind) & 0xF) {}

uint32_t VsHandleTable::add(std::shared_ptr<void> object) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t index;
  // Freed indices are pushed at the back and taken from the front. This gives a stale handle the
  // longest wait before its generation value returns.
  if (!free_.empty()) {
    index = free_.front();
    free_.pop_front();
  } else {
    if (slots_.size() >= kMaxSlots) return 0;
    index = slots_.size();
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object = std::move(object);
  // Example: Brush (kind 2), generation 3, index 4 gives 0x20030005.
  return (kind_ << (kSlotBits + kGenerationBits)) | (slot.generation << kSlotBits) |
         static_cast<uint32_t>(index + 1);
}

bool VsHandleTable::slotOf(uint32_t handle, size_t* index) const {
  if (handle >> (kSlotBits + kGenerationBits) != kind_) return false;
  uint32_t slot = handle & kMaxSlots;
  if (slot == 0 || slot > slots_.size()) return false;
  const Slot& s = slots_[slot - 1];
  // An empty object marks a freed slot. A different generation marks a handle from an earlier use
  // of the slot.
  if (!s.object || ((handle >> kSlotBits) & kGenerationMask) != s.generation) return false;
  *index = slot - 1;
  return true;
}

std::shared_ptr<void> VsHandleTable::find(uint32_t handle) const {
  std::lock_guard<std::mutex> guard(lock_);
  size_t index;
  return slotOf(handle, &index) ? slots_[index].object : nullptr;
}

std::shared_ptr<void> VsHandleTable::remove(uint32_t handle) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t index;
  if (!slotOf(handle, &index)) return nullptr;
  Slot& slot = slots_[index];
  std::shared_ptr<void> object = std::move(slot.object);
  slot.object.reset();
  // The generation wraps to 0 after 4,095.
  slot.generation = (slot.generation + 1) & kGenerationMask;
  free_.push_back(index);
  return object;
}

uint32_t vsCeHandle_create(CeHandleKind kind, void* object) {
  const uint32_t handle =
      object == nullptr ? 0 : tableOf(kind).add(std::shared_ptr<void>(object, [](void*) {}));
  if (handle == 0) SetLastError(ERROR_NOT_ENOUGH_MEMORY);
  return handle;
}

void* vsCeHandle_get(uint32_t handle, CeHandleKind kind) {
  // Only the raw pointer is kept. Because create stored the object without ownership, its lifetime
  // rests with the caller, not with this lookup.
  void* object = tableOf(kind).find(handle).get();
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}

void* vsCeHandle_close(uint32_t handle, CeHandleKind kind) {
  void* object = tableOf(kind).remove(handle).get();
  if (object == nullptr) SetLastError(ERROR_INVALID_HANDLE);
  return object;
}
