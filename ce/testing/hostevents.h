// Host events for tests: a control connection that pushes keyboard and
// mouse events into a device's presenter (`cedevice serve --display sdl`),
// which takes them as the host's own.
#pragma once

#include <cstdint>
#include <string>

#include "ce/device/presenter.h"

class CeHostEvents {
 public:
  explicit CeHostEvents(const std::string& root);
  ~CeHostEvents();
  CeHostEvents(const CeHostEvents&) = delete;
  CeHostEvents& operator=(const CeHostEvents&) = delete;

  // Pushes one event; returns once the input it made has been written to
  // its target: 0, else the server's status (50: no presenter, 87: an
  // unknown kind), or ~0u when the server did not answer. `code` is the SDL
  // key code, the mouse button, or for Motion the held buttons' mask;
  // x and y are window pixels.
  uint32_t push(CeHostEventKind kind, uint32_t code, uint32_t modifiers = 0, bool repeat = false,
                int32_t x = 0, int32_t y = 0);

 private:
  int fd_ = -1;
  uint32_t request_ = 1;
};
