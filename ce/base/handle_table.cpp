// Typed 32-bit handles (see handle_table.h).
#include "ce/base/handle_table.h"

namespace {
constexpr uint32_t kSlotBits = 16;
constexpr uint32_t kGenerationBits = 12;
constexpr uint32_t kMaxSlots = (1u << kSlotBits) - 1;
constexpr uint32_t kGenerationMask = (1u << kGenerationBits) - 1;
}  // namespace

VsHandleTable::VsHandleTable(uint32_t type) : type_(type & 0xF) {}

uint32_t VsHandleTable::add(std::shared_ptr<void> object) {
  std::lock_guard<std::mutex> guard(lock_);
  size_t index;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    if (slots_.size() >= kMaxSlots) return 0;
    index = slots_.size();
    slots_.emplace_back();
  }
  Slot& slot = slots_[index];
  slot.object = std::move(object);
  return (type_ << (kSlotBits + kGenerationBits)) | (slot.generation << kSlotBits) |
         static_cast<uint32_t>(index + 1);
}

bool VsHandleTable::slotOf(uint32_t handle, size_t* index) const {
  if (handle >> (kSlotBits + kGenerationBits) != type_) return false;
  uint32_t slot = handle & kMaxSlots;
  if (slot == 0 || slot > slots_.size()) return false;
  const Slot& s = slots_[slot - 1];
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
  slot.generation = (slot.generation + 1) & kGenerationMask;
  free_.push_back(index);
  return object;
}
