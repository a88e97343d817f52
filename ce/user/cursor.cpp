// Cursors (see cursor.h): the process's cursor, told to the device server
// as 0 (none), 1 (arrow) or 2 (hourglass); the fixed handles are those
// numbers.
#include "ce/user/cursor.h"

#include <atomic>

#include "ce/ipc/connection.h"

namespace {

constexpr uintptr_t kArrow = 1;
constexpr uintptr_t kWait = 2;

std::atomic<uintptr_t> gCursor{0};

}  // namespace

HCURSOR LoadCursorW(HINSTANCE instance, LPCWSTR name) {
  if (instance == nullptr && name == IDC_ARROW) return reinterpret_cast<HCURSOR>(kArrow);
  if (instance == nullptr && name == IDC_WAIT) return reinterpret_cast<HCURSOR>(kWait);
  SetLastError(ERROR_INVALID_PARAMETER);
  return nullptr;
}

HCURSOR SetCursor(HCURSOR cursor) {
  const auto value = reinterpret_cast<uintptr_t>(cursor);
  if (value != 0 && value != kArrow && value != kWait) return nullptr;
  const uintptr_t previous = gCursor.exchange(value);
  if (previous != value) {
    std::vector<Frame> frames;
    Frame f{FrameKind::SetCursor, 0, {}};
    vsCeIpc_call(f.u32(static_cast<uint32_t>(value)), &frames);
  }
  return reinterpret_cast<HCURSOR>(previous);
}
