// The handle table (see handle_table.h): slots in a vector under one mutex,
// freed slots in a FIFO.
#include "ce/base/handle_table.h"

#include <deque>
#include <mutex>
#include <vector>

#include "ce/base/lasterror.h"

namespace {

constexpr uint32_t kMaxSlots = 0xFFFF;

struct Slot {
  void* object = nullptr;
  uint8_t kind = 0;  // 0: free
  uint8_t generation = 0;
};

struct Table {
  std::mutex lock;
  std::vector<Slot> slots{Slot{}};  // slot 0 is never used
  std::deque<uint32_t> freed;
};

Table& table() {
  static auto* t = new Table;  // never destroyed: handles may be closed while the process exits
  return *t;
}

uint32_t handleOf(uint32_t index, const Slot& slot) {
  return static_cast<uint32_t>(slot.kind) << 24 | static_cast<uint32_t>(slot.generation) << 16 | index;
}

// The live slot the handle names, or null.
Slot* slotOf(Table& t, uint32_t handle, CeHandleKind kind) {
  const uint32_t index = handle & 0xFFFF;
  if (index == 0 || index >= t.slots.size())
    return nullptr;
  Slot& slot = t.slots[index];
  if (slot.kind == 0 || slot.kind != static_cast<uint8_t>(kind) || handleOf(index, slot) != handle)
    return nullptr;
  return &slot;
}

}  // namespace

uint32_t vsCeHandle_create(CeHandleKind kind, void* object) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  uint32_t index;
  if (object == nullptr || static_cast<uint8_t>(kind) == 0) {
    index = 0;
  } else if (!t.freed.empty()) {
    index = t.freed.front();
    t.freed.pop_front();
  } else if (t.slots.size() <= kMaxSlots) {
    index = static_cast<uint32_t>(t.slots.size());
    t.slots.emplace_back();
  } else {
    index = 0;
  }
  if (index == 0) {
    SetLastError(ERROR_NOT_ENOUGH_MEMORY);
    return 0;
  }
  Slot& slot = t.slots[index];
  slot.object = object;
  slot.kind = static_cast<uint8_t>(kind);
  return handleOf(index, slot);
}

void* vsCeHandle_get(uint32_t handle, CeHandleKind kind) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  const Slot* slot = slotOf(t, handle, kind);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  return slot->object;
}

void* vsCeHandle_close(uint32_t handle, CeHandleKind kind) {
  Table& t = table();
  std::lock_guard<std::mutex> hold(t.lock);
  Slot* slot = slotOf(t, handle, kind);
  if (slot == nullptr) {
    SetLastError(ERROR_INVALID_HANDLE);
    return nullptr;
  }
  void* object = slot->object;
  slot->object = nullptr;
  slot->kind = 0;
  ++slot->generation;
  t.freed.push_back(handle & 0xFFFF);
  return object;
}
