// Typed 32-bit handles for host objects that programs keep in 32-bit words
// (HINTERNET, ...).
//
//   handle = type (4 bits) | generation (12 bits) | slot + 1 (16 bits)
//
// A table holds objects of one type under shared ownership: find gives a
// reference that keeps the object alive while a call uses it, even when
// another thread removes the handle meanwhile. A removed slot's next handle
// has the next generation, so a stale handle finds nothing (after 4,096
// reuses of one slot a generation comes back). Handles are never 0.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

class VsHandleTable {
 public:
  // type: 1..15, told apart in every handle of the table.
  explicit VsHandleTable(uint32_t type);

  // A new handle for the object, or 0 when 65,535 are in use.
  uint32_t add(std::shared_ptr<void> object);
  // The object of a live handle of this table, else null.
  std::shared_ptr<void> find(uint32_t handle) const;
  // Takes the handle out; the object, or null when it was not live.
  std::shared_ptr<void> remove(uint32_t handle);

 private:
  struct Slot {
    uint32_t generation = 0;
    std::shared_ptr<void> object;
  };
  bool slotOf(uint32_t handle, size_t* index) const;

  uint32_t type_;
  mutable std::mutex lock_;
  std::vector<Slot> slots_;
  std::vector<size_t> free_;
};
