// The SDL back end (see backend_sdl.h).
#include "ce/mm/backend_sdl.h"

#include <SDL2/SDL.h>

#include <cstdio>
#include <deque>

#include "ce/mm/backends.h"

namespace {

// Leaves SDL's audio; SDL itself ends too when nothing else of it is in use.
void lQuit() {
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
  if (SDL_WasInit(SDL_INIT_EVERYTHING) == 0) SDL_Quit();
}

class SdlBackend : public VsCeMmBackend {
 public:
  bool open() {
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(kMixRate);
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &SdlBackend::lPull;
    want.userdata = this;
    device_ = SDL_OpenAudioDevice(nullptr, 0, &want, nullptr, 0);
    if (device_ == 0) {
      lQuit();
      return false;
    }
    return true;
  }
  ~SdlBackend() override { stop(); }
  bool pulls() const override { return true; }
  void start() override {
    if (device_ != 0 && !started_) {
      SDL_PauseAudioDevice(device_, 0);
      started_ = true;
    }
  }
  void stop() override {
    if (device_ == 0) return;
    SDL_CloseAudioDevice(device_);
    lQuit();
    device_ = 0;
  }
  // Called by the mixer under its lock, from the pull below.
  void mixed(const int16_t* frames, size_t n) override { ring_.insert(ring_.end(), frames, frames + n * 2); }

 private:
  static void lPull(void* self, Uint8* stream, int len) {
    auto* backend = static_cast<SdlBackend*>(self);
    const size_t samples = static_cast<size_t>(len) / 2;
    // The ring is touched only here and in mixed(), which this render calls.
    if (backend->ring_.size() < samples)
      vsCeMmMixer_renderTo(vsCeMmMixer_frame() + (samples - backend->ring_.size() + 1) / 2, false);
    auto* out = reinterpret_cast<int16_t*>(stream);
    for (size_t i = 0; i < samples; ++i) {
      if (backend->ring_.empty()) {
        out[i] = 0;
        continue;
      }
      out[i] = backend->ring_.front();
      backend->ring_.pop_front();
    }
  }

  SDL_AudioDeviceID device_ = 0;
  bool started_ = false;
  std::deque<int16_t> ring_;
};

}  // namespace

std::unique_ptr<VsCeMmBackend> vsCeMm_makeSdlBackend() {
  auto backend = std::make_unique<SdlBackend>();
  if (backend->open()) return backend;
  std::fprintf(stderr, "sound: no SDL audio device (%s); playing to nothing\n", SDL_GetError());
  VsCeMmConfig none;
  none.backend = "null";
  return vsCeMm_makeBackend(none);
}
