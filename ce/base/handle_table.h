// Typed 32-bit handles with generations: the handles of per-process objects
// that records seen by the VM hold in 32-bit words (device contexts,
// brushes, and the kinds later modules add).
//
// A handle names one slot of the process's table and the kind and
// generation of the object in it:
//
//   bit 31       24 23        16 15                 0
//      |   kind    | generation |  slot index (1..)  |
//
// The kind is never 0, so no handle is 0. Closing a slot bumps its
// generation, and freed slots are reused oldest first, so a stale handle
// (closed, or of another kind) is refused with ERROR_INVALID_HANDLE until
// its slot has been reused 255 times. The table is thread-safe; an object
// looked up by one thread and closed by another at the same time is the
// caller's fault, as it is on CE.
#pragma once

#include <cstdint>

enum class CeHandleKind : uint8_t {
  DeviceContext = 1,
  Brush,
};

// Stores the object; 0 with ERROR_NOT_ENOUGH_MEMORY when the table is full
// (65,535 live handles) or the object is null.
uint32_t vsCeHandle_create(CeHandleKind kind, void* object);

// The object of a live handle of that kind; null with ERROR_INVALID_HANDLE
// otherwise.
void* vsCeHandle_get(uint32_t handle, CeHandleKind kind);

// Frees the handle and returns its object (the caller releases it); null
// with ERROR_INVALID_HANDLE for a handle that is not live or of another kind.
void* vsCeHandle_close(uint32_t handle, CeHandleKind kind);
