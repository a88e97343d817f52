// The SDL2 presenter (see presenter.h).
#include "ce/device/presenter.h"

#include <SDL.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>

#include "ce/base/lasterror.h"
#include "ce/device/compositor.h"
#include "ce/device/hostkeys.h"
#include "ce/device/keymap.h"
#include "ce/device/screenshot.h"
#include "ce/reg/regapi.h"
#include "ce/user/screen.h"

namespace {

// Used whenever the registry Scale is absent, not a DWORD or outside 1 to kMaxScale.
constexpr uint32_t kDefaultScale = 2;
constexpr uint32_t kMaxScale = 4;
// Least time between two presents; offers that come faster are coalesced into the latest frame.
constexpr Uint64 kFrameMs = 16;

// The codes of the presenter's own SDL event.
enum Wake : Sint32 { WakeFrame = 1, WakeReadBack, WakeInjected, WakeEnded };

struct ReadBack {
  uint32_t ticket;
  std::string path;
};

}  // namespace

uint32_t vsCePresenter_scale() {
  HKEY key;
  if (RegOpenKeyExW(HKEY_LOCAL_MACHINE, u"Device\\Display", 0, KEY_READ, &key) != ERROR_SUCCESS)
    return kDefaultScale;
  DWORD value = 0, type = 0, size = sizeof value;
  const LONG status = RegQueryValueExW(key, u"Scale", nullptr, &type, reinterpret_cast<BYTE*>(&value), &size);
  RegCloseKey(key);
  return status == ERROR_SUCCESS && type == REG_DWORD && value >= 1 && value <= kMaxScale ? value
                                                                                          : kDefaultScale;
}

struct CePresenter::Impl {
  SDL_Window* window = nullptr;
  SDL_Renderer* renderer = nullptr;
  SDL_Texture* texture = nullptr;
  // The window area the scaled screen fills, from the origin at kScreenWidth*scale by
  // kScreenHeight*scale; pointer() derives the scale back from its width.
  SDL_Rect shown{};
  // The SDL event type registered in open(); zero until then, which the destructor reads as SDL
  // never initialised.
  Uint32 wakeType = 0;
  // Nonblocking eventfd the server thread polls; each post adds one to its counter and take()
  // reads it back to zero.
  int wakeFd = -1;
  Uint64 lastPresent = 0;
  // Set by ended() on the server thread and read by run() on the main thread, hence atomic.
  std::atomic<bool> over{false};
  std::vector<ReadBack> waiting;         // main thread: read-backs behind a fresh frame
  std::map<SDL_Keycode, uint32_t> held;  // main thread: the virtual key each held host key went down as

  // Shared between the threads, under `lock`.
  std::mutex lock;
  std::vector<uint16_t> latest;
  bool fresh = false;        // `latest` not yet presented
  bool framePosted = false;  // a WakeFrame is in SDL's queue
  std::deque<ReadBack> readBacks;
  std::deque<CePresenterInput> input;

  // The 32-bit data travels in the user event's pointer field and is unpacked in handle(); false
  // when SDL's queue refuses the event.
  bool wake(Sint32 code, uint32_t data) {
    SDL_Event e{};
    e.type = wakeType;
    e.user.code = code;
    e.user.data1 = reinterpret_cast<void*>(static_cast<uintptr_t>(data));
    return SDL_PushEvent(&e) == 1;
  }

  void post(const CePresenterInput& in) {
    {
      std::lock_guard<std::mutex> hold(lock);
      input.push_back(in);
    }
    const uint64_t one = 1;
    if (write(wakeFd, &one, sizeof one) < 0) {
      // The counter is already set: the server thread is woken anyway.
    }
  }

  // Copies the frame under the lock and uploads it outside, so offer() on the server thread never
  // waits for the texture update; rows are kScreenWidth RGB565 pixels, two bytes each.
  void present() {
    std::vector<uint16_t> frame;
    {
      std::lock_guard<std::mutex> hold(lock);
      frame = latest;
      fresh = false;
    }
    SDL_UpdateTexture(texture, nullptr, frame.data(), kScreenWidth * 2);
    redraw();
    lastPresent = SDL_GetTicks64();
  }

  // The texture holds the frame last presented.
  void redraw() {
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &shown);
    SDL_RenderPresent(renderer);
  }

  // The frame last presented, drawn again and read back.
  bool writePresented(const std::string& path) {
    std::vector<uint32_t> pixels(static_cast<size_t>(shown.w) * shown.h);
    SDL_RenderClear(renderer);
    SDL_RenderCopy(renderer, texture, nullptr, &shown);
    // Reads back at window size, so a scale of 2 writes a 480x640 picture; RGB888 comes as four
    // bytes a pixel with the top byte unused, hence the mask before converting to RGB565.
    if (SDL_RenderReadPixels(renderer, &shown, SDL_PIXELFORMAT_RGB888, pixels.data(), shown.w * 4) != 0)
      return false;
    std::vector<uint16_t> picture(pixels.size());
    for (size_t i = 0; i < pixels.size(); ++i) picture[i] = vsCeScreenshot_rgb565(pixels[i] & 0xFFFFFF);
    return vsCeScreenshot_write(path, picture, static_cast<uint32_t>(shown.w),
                                static_cast<uint32_t>(shown.h));
  }

  // Run only after any pending frame has been presented, so each waiting read-back sees the latest
  // offered frame; its Done carries 0 when the PNG was written, else ERROR_ACCESS_DENIED.
  void serveReadBacks() {
    for (const ReadBack& r : waiting)
      post(CePresenterInput{CePresenterInput::Done, r.ticket,
                            writePresented(r.path) ? 0 : ERROR_ACCESS_DENIED, 0});
    waiting.clear();
  }

  bool framePending() {
    std::lock_guard<std::mutex> hold(lock);
    return fresh;
  }

  void key(const SDL_KeyboardEvent& e) {
    uint32_t vk = 0;
    // A key-up is matched to its key-down by host keycode; a key-up with no recorded down is
    // looked up afresh.
    auto down = held.find(e.keysym.sym);
    if (e.type == SDL_KEYUP && down != held.end()) {
      vk = down->second;  // as it went down, though Shift may be up by now
      held.erase(down);
    } else {
      const char* name = vsCeHostKeys_name(e.keysym.sym, e.keysym.mod);
      if (name == nullptr || !vsCeKeys_lookup(name, &vk)) return;
    }
    // Home posts only on its first key-down; its repeats and key-up post nothing, and it is never
    // recorded in held.
    if (vk == kKeyHome) {
      if (e.type == SDL_KEYDOWN && e.repeat == 0) post(CePresenterInput{CePresenterInput::Home, 0, 0, 0});
      return;
    }
    if (e.type == SDL_KEYDOWN) {
      held[e.keysym.sym] = vk;
      // Auto-repeat downs carry the repeat bit; each down, repeat or not, rewrites the held entry.
      post(CePresenterInput{CePresenterInput::Key, vk, e.repeat != 0 ? 1 | kKeyRepeatBit : 1, 0});
    } else {
      post(CePresenterInput{CePresenterInput::Key, vk, 1 | kKeyRepeatBit | kKeyUpBit, 0});
    }
  }

  // A window pixel as a screen point, kept on the screen so a drag that
  // leaves the window still ends where it was.
  void pointer(int32_t x, int32_t y, uint32_t action) {
    // Example at scale 2: x 481 gives 240, clamped to 239; a negative x gives 0.
    const int32_t scale = shown.w / kScreenWidth;
    const int32_t sx = x < 0 ? 0 : x / scale >= kScreenWidth ? kScreenWidth - 1 : x / scale;
    const int32_t sy = y < 0 ? 0 : y / scale >= kScreenHeight ? kScreenHeight - 1 : y / scale;
    post(CePresenterInput{CePresenterInput::Pointer, static_cast<uint32_t>(sx), static_cast<uint32_t>(sy),
                          action});
  }

  void handle(const SDL_Event& e) {
    switch (e.type) {
      case SDL_QUIT:
        // Closing the window asks the server to stop; run() keeps going until ended() is called.
        post(CePresenterInput{CePresenterInput::Stop, 0, 0, 0});
        return;
      case SDL_WINDOWEVENT:
        // The host lost what was shown.
        if (e.window.event == SDL_WINDOWEVENT_EXPOSED) redraw();
        return;
      case SDL_KEYDOWN:
      case SDL_KEYUP:
        key(e.key);
        return;
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP:
        if (e.button.button == SDL_BUTTON_LEFT)
          pointer(e.button.x, e.button.y, e.type == SDL_MOUSEBUTTONDOWN ? 1 : 2);
        return;
      case SDL_MOUSEMOTION:
        if ((e.motion.state & SDL_BUTTON_LMASK) != 0) pointer(e.motion.x, e.motion.y, 3);
        return;
      default:
        break;
    }
    if (e.type != wakeType) return;
    const uint32_t data = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(e.user.data1));
    switch (e.user.code) {
      case WakeFrame: {
        std::lock_guard<std::mutex> hold(lock);
        // Lets the next offer() push a WakeFrame again, so at most one sits in SDL's queue.
        framePosted = false;
        return;
      }
      case WakeReadBack: {
        std::lock_guard<std::mutex> hold(lock);
        // Moves the requests into the main-thread list that serveReadBacks answers once the frame
        // is current.
        waiting.insert(waiting.end(), readBacks.begin(), readBacks.end());
        readBacks.clear();
        return;
      }
      case WakeInjected:
        // inject() pushes the host event before this wake and SDL's queue keeps order, so the
        // event's input is posted before this Done.
        post(CePresenterInput{CePresenterInput::Done, data, 0, 0});
        return;
      case WakeEnded:
        // Only wakes SDL_WaitEvent so that run() sees over.
        return;
      default:
        return;
    }
  }
};

CePresenter::CePresenter() : impl_(new Impl) {}

CePresenter::~CePresenter() {
  if (impl_->texture != nullptr) SDL_DestroyTexture(impl_->texture);
  if (impl_->renderer != nullptr) SDL_DestroyRenderer(impl_->renderer);
  if (impl_->window != nullptr) SDL_DestroyWindow(impl_->window);
  // wakeType is set only after SDL_Init succeeded, so SDL_Quit pairs with it.
  if (impl_->wakeType != 0) SDL_Quit();
  if (impl_->wakeFd >= 0) close(impl_->wakeFd);
}

bool CePresenter::open(uint32_t scale, std::string* error) {
  Impl& p = *impl_;
  // Set before SDL_Init, which reads them; no signal handlers leaves the process's signals to the
  // program, and nearest scaling keeps each device pixel a solid square.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "nearest");
  if (SDL_Init(SDL_INIT_VIDEO) != 0) {
    *error = SDL_GetError();
    return false;
  }
  p.wakeType = SDL_RegisterEvents(1);
  p.shown = SDL_Rect{0, 0, static_cast<int>(kScreenWidth * scale), static_cast<int>(kScreenHeight * scale)};
  p.window =
      SDL_CreateWindow("cedevice", SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED, p.shown.w, p.shown.h, 0);
  if (p.window != nullptr) p.renderer = SDL_CreateRenderer(p.window, -1, SDL_RENDERER_SOFTWARE);
  if (p.renderer != nullptr)
    p.texture = SDL_CreateTexture(p.renderer, SDL_PIXELFORMAT_RGB565, SDL_TEXTUREACCESS_STREAMING,
                                  kScreenWidth, kScreenHeight);
  if (p.texture == nullptr || p.wakeType == static_cast<Uint32>(-1) ||
      SDL_SetTextureScaleMode(p.texture, SDL_ScaleModeNearest) != 0) {
    *error = SDL_GetError();
    return false;
  }
  p.wakeFd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
  if (p.wakeFd < 0) {
    *error = std::string("eventfd: ") + std::strerror(errno);
    return false;
  }
  // Presents an all-zero, black screen at once so the window has content and lastPresent has a
  // start.
  p.latest.assign(kScreenPixels, 0);
  p.present();
  return true;
}

void CePresenter::run() {
  Impl& p = *impl_;
  while (!p.over) {
    const bool pending = p.framePending();
    const Uint64 since = SDL_GetTicks64() - p.lastPresent;
    SDL_Event e;
    // With no frame pending it blocks for any event; with one pending it waits only for what
    // remains of kFrameMs: presented at 100 ms and now at 110 ms, it waits at most 6.
    const bool got =
        !pending ? SDL_WaitEvent(&e) == 1
                 : SDL_WaitEventTimeout(&e, since >= kFrameMs ? 0 : static_cast<int>(kFrameMs - since)) == 1;
    if (got) {
      p.handle(e);
      while (SDL_PollEvent(&e) == 1) p.handle(e);
    }
    if (p.framePending()) {
      // Too soon: loops back to wait out the rest, without answering read-backs yet.
      if (SDL_GetTicks64() - p.lastPresent < kFrameMs) continue;
      p.present();
    }
    p.serveReadBacks();
  }
}

void CePresenter::offer(const std::vector<uint16_t>& screen) {
  Impl& p = *impl_;
  std::lock_guard<std::mutex> hold(p.lock);
  p.latest = screen;
  p.fresh = true;
  // When the push fails framePosted stays false, so the next offer tries again.
  if (!p.framePosted) p.framePosted = p.wake(WakeFrame, 0);
}

void CePresenter::readBack(uint32_t ticket, const std::string& path) {
  Impl& p = *impl_;
  {
    std::lock_guard<std::mutex> hold(p.lock);
    p.readBacks.push_back(ReadBack{ticket, path});
  }
  // When SDL cannot queue the wake, the request is answered with ERROR_ACCESS_DENIED at once.
  if (!p.wake(WakeReadBack, 0))
    p.post(CePresenterInput{CePresenterInput::Done, ticket, ERROR_ACCESS_DENIED, 0});
}

bool CePresenter::inject(uint32_t kind, uint32_t code, uint32_t modifiers, uint32_t repeat, int32_t x,
                         int32_t y, uint32_t ticket) {
  SDL_Event e{};
  switch (static_cast<CeHostEventKind>(kind)) {
    case CeHostEventKind::KeyDown:
    case CeHostEventKind::KeyUp:
      e.type = kind == static_cast<uint32_t>(CeHostEventKind::KeyDown) ? SDL_KEYDOWN : SDL_KEYUP;
      e.key.state = e.type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.key.repeat = repeat != 0;
      e.key.keysym.sym = static_cast<SDL_Keycode>(code);
      e.key.keysym.mod = static_cast<Uint16>(modifiers);
      break;
    case CeHostEventKind::ButtonDown:
    case CeHostEventKind::ButtonUp:
      e.type = kind == static_cast<uint32_t>(CeHostEventKind::ButtonDown) ? SDL_MOUSEBUTTONDOWN
                                                                          : SDL_MOUSEBUTTONUP;
      e.button.button = static_cast<Uint8>(code);
      e.button.state = e.type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
      e.button.x = x;
      e.button.y = y;
      break;
    case CeHostEventKind::Motion:
      e.type = SDL_MOUSEMOTION;
      e.motion.state = code;
      e.motion.x = x;
      e.motion.y = y;
      break;
    case CeHostEventKind::Quit:
      e.type = SDL_QUIT;
      break;
    default:
      return false;
  }
  // The wake follows the event so that its Done comes after the event's input; when the event
  // itself cannot be pushed no wake is sent.
  return SDL_PushEvent(&e) == 1 && impl_->wake(WakeInjected, ticket);
}

void CePresenter::ended() {
  impl_->over = true;
  impl_->wake(WakeEnded, 0);
}

int CePresenter::wakeFd() const { return impl_->wakeFd; }

std::vector<CePresenterInput> CePresenter::take() {
  Impl& p = *impl_;
  uint64_t count;
  // Reading resets the eventfd counter to zero; with none set the nonblocking read fails with
  // EAGAIN and the queue is still emptied. Only EINTR retries.
  while (read(p.wakeFd, &count, sizeof count) < 0 && errno == EINTR) {
  }
  std::lock_guard<std::mutex> hold(p.lock);
  std::vector<CePresenterInput> taken(p.input.begin(), p.input.end());
  p.input.clear();
  return taken;
}
