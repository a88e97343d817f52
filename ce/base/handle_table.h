// Typed 32-bit handles: the handles of per-process host objects that
// programs and records seen by the VM keep in 32-bit words (device
// contexts, brushes, bitmaps, fonts, Internet handles, and the kinds later
// modules add).
//
//   bit 31   28 27          16 15                 0
//      | kind |  generation   |  slot index + 1   |
//
// One table per kind. The kind is never 0, so no handle is 0. Removing a
// handle bumps its slot's generation and freed slots are reused oldest
// first, so a stale handle (removed, or of another kind) finds nothing until
// its slot has come back 4,096 times. Tables are thread-safe and hold their
// objects under shared ownership: what find gave keeps its object alive
// while a call uses it, even when another thread removes the handle.
#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

// The kinds of handle, one table each (at most 15).
enum class CeHandleKind : uint8_t {
  DeviceContext = 1,
  Brush,
  Internet,
  Bitmap,
  Font,
  Module,
  Menu,
  Icon,
  ImageList,
};

class VsHandleTable {
 public:
  explicit VsHandleTable(CeHandleKind kind);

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

  uint32_t kind_;
  mutable std::mutex lock_;
  std::vector<Slot> slots_;
  std::deque<size_t> free_;
};

// The process's tables for objects whose owner releases them itself (the
// table only names them), with the CE calls' last errors:

// Stores the object; 0 with ERROR_NOT_ENOUGH_MEMORY when the table is full
// or the object is null.
uint32_t vsCeHandle_create(CeHandleKind kind, void* object);

// The object of a live handle of that kind; null with ERROR_INVALID_HANDLE
// otherwise.
void* vsCeHandle_get(uint32_t handle, CeHandleKind kind);

// Frees the handle and returns its object (the caller releases it); null
// with ERROR_INVALID_HANDLE for a handle that is not live or of another kind.
void* vsCeHandle_close(uint32_t handle, CeHandleKind kind);
