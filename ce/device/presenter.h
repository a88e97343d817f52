// The presenter of `cedevice serve --display sdl`: the device screen in an
// SDL2 window, and the host's keys and mouse as device input.
//
//   server thread                           main thread (SDL)
//   -------------                           -----------------
//   compose() --offer(screen)--> [latest] --at most every 16 ms--> RGB565
//                                            streaming texture, scaled
//                                            nearest by the software renderer
//   PresentedScreenshot --readBack--------> once the latest is shown: the
//                                            window read back, as PNG
//   HostEvent --inject--------------------> SDL's event queue, taken as the
//                                            host's own events
//   poll(wakeFd) <--take()-- [input] <------ keys, Home, pointer, stop (the
//                                            window closed), done(ticket)
//
// Invariants: the server thread never waits for SDL: it copies a frame under
// a short lock and wakes the main thread with SDL_PushEvent; the main thread
// hands input back through a locked queue and an eventfd. Input keeps the
// order of the host's events, and a ticket's done follows the input its
// event made. The window is 240*Scale x 320*Scale; each device pixel is a
// Scale x Scale square of its colour.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

// The kinds of host event a test may push (HostEvent frames).
enum class CeHostEventKind : uint32_t { KeyDown = 1, KeyUp, ButtonDown, ButtonUp, Motion, Quit };

struct CePresenterInput {
  enum Kind { Key, Home, Pointer, Stop, Done } kind;
  uint32_t a, b, c;  // Key: vk, lParam; Pointer: x, y, action (1 down, 2 up, 3 move); Done: ticket, status
};

// HKLM\Device\Display "Scale": 1-4; missing or bad: 2.
uint32_t vsCePresenter_scale();

class CePresenter {
 public:
  CePresenter();
  ~CePresenter();
  CePresenter(const CePresenter&) = delete;
  CePresenter& operator=(const CePresenter&) = delete;

  // Main thread: SDL's video, the window, its software renderer and texture.
  // False with SDL's error in *error.
  bool open(uint32_t scale, std::string* error);
  // Main thread: presents frames and turns host events into input until
  // ended() is called.
  void run();

  // Server thread, none waiting for SDL.
  void offer(const std::vector<uint16_t>& screen);
  // Writes the presented picture to `path` once the latest offered frame is
  // shown; done(ticket) with 0, or ERROR_ACCESS_DENIED when not written.
  void readBack(uint32_t ticket, const std::string& path);
  // A host event as if the host had sent it, then done(ticket, 0); false for
  // an unknown kind or one SDL cannot queue.
  bool inject(uint32_t kind, uint32_t code, uint32_t modifiers, uint32_t repeat, int32_t x, int32_t y,
              uint32_t ticket);
  // The server has ended: run() returns.
  void ended();
  // Readable while input waits; take() empties it.
  int wakeFd() const;
  std::vector<CePresenterInput> take();

 private:
  struct Impl;
  std::unique_ptr<Impl> impl_;
};
