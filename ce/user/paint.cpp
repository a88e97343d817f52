// Invalid rectangles, surfaces and damage (see paint.h): one PaintState per
// own window in a map under the kernel lock.
#include "ce/user/paint.h"

#include <unordered_map>
#include <utility>

#include "ce/base/handle_table.h"
#include "ce/core/kernel_object.h"
#include "ce/ipc/connection.h"
#include "ce/user/screen.h"

namespace {

struct PaintState {
  DWORD thread;
  bool topLevel;
  bool visible;
  int width, height;
  RECT invalid;  // client coordinates; empty: valid
  bool erase;
  RECT painting;  // the update rectangle of the last BeginPaint
  RECT damage;    // drawn since the last flush
  HBRUSH classBrush;
  std::vector<uint16_t> surface;  // top-level windows: width x height
};

// Guarded by the kernel lock.
std::unordered_map<uint32_t, PaintState>& states() {
  static auto* map = new std::unordered_map<uint32_t, PaintState>;
  return *map;
}

uint32_t valueOf(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)) & ~1u; }

bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

RECT unite(const RECT& a, const RECT& b) {
  if (isEmpty(a))
    return b;
  if (isEmpty(b))
    return a;
  return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

RECT intersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top, a.right < b.right ? a.right : b.right,
         a.bottom < b.bottom ? a.bottom : b.bottom};
  return isEmpty(r) ? RECT{0, 0, 0, 0} : r;
}

RECT whole(const PaintState& s) { return RECT{0, 0, s.width, s.height}; }

PaintState* stateLocked(HWND hwnd) {
  auto it = states().find(valueOf(hwnd));
  return it == states().end() ? nullptr : &it->second;
}

void invalidateWholeLocked(PaintState& s) {
  s.invalid = whole(s);
  s.erase = true;
  vsCeKernel_broadcast();
}

}  // namespace

void vsCePaint_createdLocked(HWND hwnd, DWORD thread, bool topLevel, bool visible, int width, int height,
                             HBRUSH classBrush) {
  PaintState s{thread, topLevel, visible, width, height, {}, true, {}, {}, classBrush, {}};
  if (topLevel)
    s.surface.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  invalidateWholeLocked(s);
  states()[valueOf(hwnd)] = std::move(s);
}

bool vsCePaint_visibleLocked(HWND hwnd) {
  const PaintState* s = stateLocked(hwnd);
  return s != nullptr && s->visible;
}

void vsCePaint_shownLocked(HWND hwnd, bool visible) {
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr)
    return;
  if (visible && !s->visible)
    invalidateWholeLocked(*s);
  s->visible = visible;
}

void vsCePaint_resizedLocked(HWND hwnd, int width, int height) {
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || (width == s->width && height == s->height))
    return;
  if (s->topLevel) {
    std::vector<uint16_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int w = width < s->width ? width : s->width;
    const int h = height < s->height ? height : s->height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        resized[static_cast<size_t>(y) * width + x] = s->surface[static_cast<size_t>(y) * s->width + x];
    s->surface = std::move(resized);
  }
  s->width = width;
  s->height = height;
  s->damage = intersect(s->damage, whole(*s));
  invalidateWholeLocked(*s);
}

void vsCePaint_goneLocked(HWND hwnd) { states().erase(valueOf(hwnd)); }

HWND vsCePaint_pendingLocked(DWORD thread, HWND filter) {
  for (const auto& [value, s] : states()) {
    if (s.thread != thread || !s.visible || isEmpty(s.invalid))
      continue;
    const HWND hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(value));
    if (filter == nullptr || filter == hwnd)
      return hwnd;
  }
  return nullptr;
}

BOOL InvalidateRect(HWND hwnd, const RECT* rect, BOOL erase) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr) {
    vsCeKernel_unlock();
    SetLastError(ERROR_INVALID_WINDOW_HANDLE);
    return FALSE;
  }
  const RECT added = intersect(rect != nullptr ? *rect : whole(*s), whole(*s));
  if (!isEmpty(added)) {
    s->invalid = unite(s->invalid, added);
    s->erase = s->erase || erase != FALSE;
    vsCeKernel_broadcast();
  }
  vsCeKernel_unlock();
  return TRUE;
}

bool vsCePaint_begin(HWND hwnd, RECT* update, bool* erase) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  if (s != nullptr) {
    *update = s->invalid;
    *erase = s->erase;
    s->painting = s->invalid;
    s->invalid = RECT{0, 0, 0, 0};
    s->erase = false;
  }
  vsCeKernel_unlock();
  return s != nullptr;
}

void vsCePaint_validate(HWND hwnd) {
  RECT update;
  bool erase;
  vsCePaint_begin(hwnd, &update, &erase);
}

BOOL vsCePaint_eraseBackground(HWND hwnd) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  const RECT rect = s != nullptr ? s->painting : RECT{};
  const HBRUSH brush = s != nullptr ? s->classBrush : nullptr;
  vsCeKernel_unlock();
  const auto* record = brush == nullptr ? nullptr
                                        : static_cast<const CeBrush*>(vsCeHandle_get(
                                              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(brush)),
                                              CeHandleKind::Brush));
  if (record == nullptr || record->hollow)
    return FALSE;
  return vsCePaint_fill(hwnd, rect, vsCePaint_rgb565(record->color)) ? TRUE : FALSE;
}

bool vsCePaint_fill(HWND hwnd, const RECT& rect, uint16_t color) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || !s->topLevel) {
    vsCeKernel_unlock();
    return false;
  }
  const RECT r = intersect(rect, whole(*s));
  for (LONG y = r.top; y < r.bottom; ++y)
    for (LONG x = r.left; x < r.right; ++x)
      s->surface[static_cast<size_t>(y) * s->width + x] = color;
  s->damage = unite(s->damage, r);
  vsCeKernel_unlock();
  return true;
}

bool vsCePaint_access(HWND hwnd, const RECT& touched, const std::function<void(uint16_t*, int, int)>& access) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || !s->topLevel) {
    vsCeKernel_unlock();
    return false;
  }
  access(s->surface.data(), s->width, s->height);
  s->damage = unite(s->damage, intersect(touched, whole(*s)));
  vsCeKernel_unlock();
  return true;
}

bool vsCePaint_sendPixels(HWND hwnd, const RECT& rect, const uint16_t* source, size_t stride) {
  if (isEmpty(rect))
    return true;
  const auto w = static_cast<uint32_t>(rect.right - rect.left);
  // Rows per frame: what fits beside the header and the five words.
  const auto perFrame = static_cast<LONG>((kMaxFrameBytes - kFrameHeaderBytes - 6 * 4) / (w * 2));
  bool taken = true;
  for (LONG top = rect.top; top < rect.bottom; top += perFrame) {
    const LONG bottom = top + perFrame < rect.bottom ? top + perFrame : rect.bottom;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(w) * 2 * static_cast<size_t>(bottom - top));
    for (LONG y = top - rect.top; y < bottom - rect.top; ++y) {
      for (uint32_t x = 0; x < w; ++x) {
        const uint16_t p = source[static_cast<size_t>(y) * stride + x];
        bytes.push_back(static_cast<uint8_t>(p));
        bytes.push_back(static_cast<uint8_t>(p >> 8));
      }
    }
    Frame pixels{FrameKind::Pixels, 0, {}};
    pixels.u32(valueOf(hwnd)).u32(static_cast<uint32_t>(rect.left)).u32(static_cast<uint32_t>(top));
    pixels.u32(w).u32(static_cast<uint32_t>(bottom - top)).bin(std::move(bytes));
    std::vector<Frame> frames;
    vsCeIpc_call(std::move(pixels), &frames);
    if (const uint32_t status = frames.back().u32At(0); status != 0) {
      SetLastError(status);
      taken = false;
    }
  }
  return taken;
}

bool vsCePaint_flush(HWND hwnd) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || isEmpty(s->damage)) {
    vsCeKernel_unlock();
    return s != nullptr;
  }
  const RECT d = s->damage;
  s->damage = RECT{0, 0, 0, 0};
  // A copy of the damaged rows, so the surface may change meanwhile.
  const std::vector<uint16_t> rows(s->surface.begin() + static_cast<long>(d.top) * s->width,
                                   s->surface.begin() + static_cast<long>(d.bottom) * s->width);
  const auto stride = static_cast<size_t>(s->width);
  vsCeKernel_unlock();
  return vsCePaint_sendPixels(hwnd, d, rows.data() + d.left, stride);
}

bool vsCePaint_size(HWND hwnd, int* width, int* height) {
  vsCeKernel_lock();
  const PaintState* s = stateLocked(hwnd);
  if (s != nullptr) {
    *width = s->width;
    *height = s->height;
  }
  vsCeKernel_unlock();
  return s != nullptr;
}
