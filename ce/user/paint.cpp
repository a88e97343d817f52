// Invalid rectangles, surfaces and damage (see paint.h): one PaintState per
// own window in a map under the kernel lock.
#include "ce/user/paint.h"

#include <unordered_map>
#include <utility>
#include <vector>

#include "ce/base/handle_table.h"
#include "ce/core/kernel_object.h"
#include "ce/ipc/connection.h"
#include "ce/user/screen.h"

namespace {

// Paint record of one window. Only top-level windows own a surface; children draw into their
// top-level window's surface at the place that placeLocked computes.
struct PaintState {
  DWORD thread;
  bool topLevel;
  bool visible;
  uint32_t parent;  // children: their parent
  RECT rect;        // children: in the parent's client coordinates
  uint64_t order;   // creation order: later siblings lie above earlier ones
  int width, height;
  RECT invalid;  // client coordinates; empty: valid
  // Set by every invalidation made here, ORed with InvalidateRect's flag, and cleared by
  // vsCePaint_begin.
  bool erase;
  RECT painting;  // the update rectangle of the last BeginPaint
  // Grown by vsCePaint_access on the top-level state only, in surface coordinates, and emptied by
  // vsCePaint_flush.
  RECT damage;    // drawn since the last flush
  HBRUSH classBrush;
  std::vector<uint16_t> surface;  // top-level windows: width x height
};

// Guarded by the kernel lock.
std::unordered_map<uint32_t, PaintState>& states() {
  // Allocated once and not destroyed at exit, so it stays usable while static objects are torn
  // down.
  static auto* map = new std::unordered_map<uint32_t, PaintState>;
  return *map;
}

// Handles are keyed with bit 0 cleared, so 0x1235 and 0x1234 find the same state.
uint32_t valueOf(HWND hwnd) { return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(hwnd)) & ~1u; }

// A rectangle with zero or negative width or height is empty; {0,0,0,0} is the empty value used
// here.
bool isEmpty(const RECT& r) { return r.right <= r.left || r.bottom <= r.top; }

// Bounding box that ignores empty inputs, so an empty invalid area does not pull the union toward
// the origin: unite({0,0,0,0},{5,5,10,10}) gives {5,5,10,10}.
RECT unite(const RECT& a, const RECT& b) {
  if (isEmpty(a)) return b;
  if (isEmpty(b)) return a;
  return RECT{a.left < b.left ? a.left : b.left, a.top < b.top ? a.top : b.top,
              a.right > b.right ? a.right : b.right, a.bottom > b.bottom ? a.bottom : b.bottom};
}

// Rectangles that do not meet, such as {0,0,10,10} and {20,20,30,30}, give {0,0,0,0}.
RECT intersect(const RECT& a, const RECT& b) {
  RECT r{a.left > b.left ? a.left : b.left, a.top > b.top ? a.top : b.top,
         a.right < b.right ? a.right : b.right, a.bottom < b.bottom ? a.bottom : b.bottom};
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

// The rectangle is clipped to the client area first; one lying wholly outside changes nothing and
// broadcasts nothing.
void invalidateLocked(PaintState& s, const RECT& rect) {
  const RECT added = intersect(rect, whole(s));
  if (isEmpty(added)) return;
  s.invalid = unite(s.invalid, added);
  s.erase = true;
  vsCeKernel_broadcast();
}

RECT offset(const RECT& r, LONG dx, LONG dy) {
  return RECT{r.left + dx, r.top + dy, r.right + dx, r.bottom + dy};
}

// Each created window takes the next value, so a later sibling always has the larger order.
uint64_t gNextPaintOrder = 1;  // guarded by the kernel lock

// Where a window draws: its top-level window, the origin of its client
// area on that window's surface, the part of its client area its parents
// leave (client coordinates), and its place in the drawing order (the
// creation orders from the top-level window down: a window is drawn after
// every window whose key is a prefix of its own or smaller).
struct Placement {
  uint32_t top = 0;
  LONG x = 0, y = 0;
  RECT visible{};
  bool shown = true;  // it and every parent visible
  std::vector<uint64_t> key;
};

// Walks up to the top-level window. It sums each child's offset in its parent, clips the visible
// part by each parent's client area in the window's own coordinates, and prepends each order to
// the key. For example, a 50x50 child at (10,20) in a 40x40 top-level window gives x=10, y=20,
// visible {0,0,50,50} ∩ {-10,-20,30,20} = {0,0,30,20}, and key {top order, child order}.
bool placeLocked(uint32_t value, Placement* p) {
  auto it = states().find(value);
  if (it == states().end()) return false;
  const PaintState* s = &it->second;
  p->visible = whole(*s);
  p->shown = s->visible;
  p->key.assign(1, s->order);
  LONG x = 0, y = 0;
  while (!s->topLevel) {
    x += s->rect.left;
    y += s->rect.top;
    auto up = states().find(s->parent);
    // A chain broken by a parent without state cannot be placed, and callers skip such a window.
    if (up == states().end()) return false;
    s = &up->second;
    p->visible = intersect(p->visible, offset(whole(*s), -x, -y));
    p->shown = p->shown && s->visible;
    p->key.insert(p->key.begin(), s->order);
    value = up->first;
  }
  p->top = value;
  p->x = x;
  p->y = y;
  return true;
}

// The windows drawn after `value` on its top-level surface, where they
// meet `area` (client coordinates of `value`), become invalid there.
void invalidateAboveLocked(uint32_t value, const RECT& area) {
  Placement mine;
  if (isEmpty(area) || !placeLocked(value, &mine)) return;
  const RECT onTop = offset(area, mine.x, mine.y);
  for (auto& [other, s] : states()) {
    Placement p;
    // Lexicographic comparison of keys picks the windows drawn later: with mine = {1,3}, the
    // windows {1,3,7} (a descendant) and {1,4} are above, while {1,2} and {1} are not. Top-level
    // windows are skipped, so only children are invalidated.
    if (other == value || s.topLevel || !placeLocked(other, &p) || p.top != mine.top || !(mine.key < p.key))
      continue;
    // Moves the area from surface coordinates into the other window's client coordinates and clips
    // it to what that window's parents leave visible.
    invalidateLocked(s, intersect(offset(onTop, -p.x, -p.y), p.visible));
  }
}

// A child's area in its parent becomes invalid (it moved, went or hid).
void exposeLocked(const PaintState& child) {
  // The child's rect is already in its parent's client coordinates, so it is invalidated there
  // unchanged.
  auto parent = states().find(child.parent);
  if (parent == states().end()) return;
  invalidateLocked(parent->second, child.rect);
}

}  // namespace

// A new window starts wholly invalid with erase set; a top-level window gets a zeroed surface
// whose size is multiplied in size_t.
void vsCePaint_createdLocked(HWND hwnd, DWORD thread, bool topLevel, bool visible, int width, int height,
                             HBRUSH classBrush) {
  PaintState s{
      thread, topLevel, visible,    0, RECT{0, 0, width, height}, gNextPaintOrder++, width, height, {}, true,
      {},     {},       classBrush, {}};
  if (topLevel) s.surface.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
  invalidateWholeLocked(s);
  // Assignment replaces any state already held under the same key.
  states()[valueOf(hwnd)] = std::move(s);
}

bool vsCePaint_visibleLocked(HWND hwnd) {
  const PaintState* s = stateLocked(hwnd);
  return s != nullptr && s->visible;
}

void vsCePaint_placedLocked(HWND hwnd, HWND parent, const RECT& rect) {
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || s->topLevel) return;
  // A move is a change of left or top after the first placement; the first placement (parent still
  // 0) counts as no move.
  const bool moved = s->parent != 0 && (s->rect.left != rect.left || s->rect.top != rect.top);
  // Exposes before rect is overwritten, so the parent repaints where the child used to be.
  if (moved && s->visible) exposeLocked(*s);
  s->parent = valueOf(parent);
  s->rect = rect;
  if (moved) invalidateWholeLocked(*s);
}

void vsCePaint_shownLocked(HWND hwnd, bool visible) {
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr) return;
  // Showing invalidates the whole window. Hiding a child exposes its area in its parent; a hidden
  // top-level window has no parent area to expose.
  if (visible && !s->visible) invalidateWholeLocked(*s);
  if (!visible && s->visible && !s->topLevel) exposeLocked(*s);
  s->visible = visible;
}

// Keeps the overlapping top-left part of the old surface and zeroes the rest: going from 100x80 to
// 60x120 copies 60x80 pixels. The old rect is exposed before right and bottom are reset.
void vsCePaint_resizedLocked(HWND hwnd, int width, int height) {
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || (width == s->width && height == s->height)) return;
  if (s->topLevel) {
    std::vector<uint16_t> resized(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    const int w = width < s->width ? width : s->width;
    const int h = height < s->height ? height : s->height;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        resized[static_cast<size_t>(y) * width + x] = s->surface[static_cast<size_t>(y) * s->width + x];
    s->surface = std::move(resized);
  }
  if (!s->topLevel && s->visible) exposeLocked(*s);
  s->width = width;
  s->height = height;
  s->rect.right = s->rect.left + width;
  s->rect.bottom = s->rect.top + height;
  // Pending damage is clipped to the new size, since vsCePaint_flush copies the surface rows that
  // the damage spans.
  s->damage = intersect(s->damage, whole(*s));
  invalidateWholeLocked(*s);
}

void vsCePaint_goneLocked(HWND hwnd) {
  // Exposes before erasing, while the child's rect and parent are still in the map.
  if (PaintState* s = stateLocked(hwnd); s != nullptr && !s->topLevel && s->visible) exposeLocked(*s);
  states().erase(valueOf(hwnd));
}

// Candidates are this thread's windows whose own flag is visible, which have an invalid area and
// can be placed, limited to `filter` when it is given. The smallest key replaces the choice only
// on the same surface, so between top-level windows the first one met in map order wins.
HWND vsCePaint_pendingLocked(DWORD thread, HWND filter) {
  // Of a window tree, the window drawn first: parents before children,
  // earlier siblings before later ones.
  uint32_t best = 0;
  Placement bestPlace;
  for (const auto& [value, s] : states()) {
    if (s.thread != thread || !s.visible || isEmpty(s.invalid)) continue;
    if (filter != nullptr && valueOf(filter) != value) continue;
    Placement p;
    if (!placeLocked(value, &p)) continue;
    if (best == 0 || (p.top == bestPlace.top && p.key < bestPlace.key)) {
      best = value;
      bestPlace = std::move(p);
    }
  }
  return best == 0 ? nullptr : reinterpret_cast<HWND>(static_cast<uintptr_t>(best));
}

// A null rect means the whole client area. Erase stays set once it is asked for, until the next
// begin. TRUE is returned even when the clipped area is empty.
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
    // painting keeps the handed-out area, because vsCePaint_eraseBackground runs after invalid has
    // already been cleared.
    s->painting = s->invalid;
    s->invalid = RECT{0, 0, 0, 0};
    s->erase = false;
    // What this paint covers, the windows above it draw again.
    invalidateAboveLocked(valueOf(hwnd), *update);
  }
  vsCeKernel_unlock();
  return s != nullptr;
}

// Discards the invalid area without drawing by running begin and dropping its outputs; the windows
// above are still invalidated.
void vsCePaint_validate(HWND hwnd) {
  RECT update;
  bool erase;
  vsCePaint_begin(hwnd, &update, &erase);
}

// Fills the rectangle of the last begin with the class brush. It gives FALSE when there is no
// state or brush, when the handle table has no such brush, or when the brush is hollow. The lock
// is released before the fill, which takes it itself.
BOOL vsCePaint_eraseBackground(HWND hwnd) {
  vsCeKernel_lock();
  PaintState* s = stateLocked(hwnd);
  const RECT rect = s != nullptr ? s->painting : RECT{};
  const HBRUSH brush = s != nullptr ? s->classBrush : nullptr;
  vsCeKernel_unlock();
  const auto* record =
      brush == nullptr ? nullptr
                       : static_cast<const CeBrush*>(vsCeHandle_get(
                             static_cast<uint32_t>(reinterpret_cast<uintptr_t>(brush)), CeHandleKind::Brush));
  if (record == nullptr || record->hollow) return FALSE;
  return vsCePaint_fill(hwnd, rect, vsCePaint_rgb565(record->color)) ? TRUE : FALSE;
}

// Writes row y+originY and column x+originX of the surface: with width 240 and origin (10,20),
// client pixel (0,0) lands at index 20*240+10 = 4810.
bool vsCePaint_fill(HWND hwnd, const RECT& rect, uint16_t color) {
  return vsCePaint_access(hwnd, rect, [&](const CePaintTarget& t) {
    const RECT r = intersect(rect, t.visible);
    for (LONG y = r.top; y < r.bottom; ++y)
      for (LONG x = r.left; x < r.right; ++x)
        t.surface[static_cast<size_t>(y + t.originY) * t.width + static_cast<size_t>(x + t.originX)] = color;
  });
}

// Runs `access` under the kernel lock on the top-level window's surface, with the visible part
// clipped again to the surface bounds. It then adds the touched part, in surface coordinates, to
// the top-level window's damage. The result is true even when nothing is visible and `access` does
// not run; it is false only when the window cannot be placed.
bool vsCePaint_access(HWND hwnd, const RECT& touched,
                      const std::function<void(const CePaintTarget&)>& access) {
  vsCeKernel_lock();
  Placement p;
  // operator[] finds an existing entry here, since placeLocked succeeds only after finding p.top.
  PaintState* top = placeLocked(valueOf(hwnd), &p) ? &states()[p.top] : nullptr;
  if (top == nullptr) {
    vsCeKernel_unlock();
    return false;
  }
  const RECT visible = intersect(p.visible, offset(whole(*top), -p.x, -p.y));
  if (!isEmpty(visible)) {
    access(CePaintTarget{top->surface.data(), top->width, top->height, p.x, p.y, visible});
    top->damage = unite(top->damage, offset(intersect(touched, visible), p.x, p.y));
  }
  vsCeKernel_unlock();
  return true;
}

// Sends the rectangle in bands of whole rows. Each Pixels frame carries the handle, left, band
// top, width, row count and the bytes. All bands are sent even after one is refused; the last
// refusal's status becomes the last error.
bool vsCePaint_sendPixels(HWND hwnd, const RECT& rect, const uint16_t* source, size_t stride) {
  if (isEmpty(rect)) return true;
  const auto w = static_cast<uint32_t>(rect.right - rect.left);
  // Rows per frame: what fits beside the header and the five words.
  const auto perFrame = static_cast<LONG>((kMaxFrameBytes - kFrameHeaderBytes - 6 * 4) / (w * 2));
  bool taken = true;
  for (LONG top = rect.top; top < rect.bottom; top += perFrame) {
    const LONG bottom = top + perFrame < rect.bottom ? top + perFrame : rect.bottom;
    std::vector<uint8_t> bytes;
    bytes.reserve(static_cast<size_t>(w) * 2 * static_cast<size_t>(bottom - top));
    for (LONG y = top - rect.top; y < bottom - rect.top; ++y) {
      // Each pixel is sent low byte first: 0xF800 goes out as 00 F8.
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
    // The reply's status is the first word of its last frame; a non-zero status marks the band as
    // refused.
    if (const uint32_t status = frames.back().u32At(0); status != 0) {
      SetLastError(status);
      taken = false;
    }
  }
  return taken;
}

// A child flushes its top-level window. For damage {5,10,15,12} on a 240-wide surface, rows 10 and
// 11 (480 words) are copied, the source starts 5 words in, and the stride is 240.
bool vsCePaint_flush(HWND hwnd) {
  vsCeKernel_lock();
  Placement place;
  if (placeLocked(valueOf(hwnd), &place)) hwnd = reinterpret_cast<HWND>(static_cast<uintptr_t>(place.top));
  PaintState* s = stateLocked(hwnd);
  if (s == nullptr || isEmpty(s->damage)) {
    vsCeKernel_unlock();
    // No damage counts as success; only a window without state fails.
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

// The outputs are left untouched when the window has no state.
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
