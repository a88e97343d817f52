// Host programs that the device's processes start (posix_spawn): their
// attributes give the new program no blocked signal, whatever the starting
// thread blocks (a device program blocks SIGTERM from the start of main,
// ce/proc/entry.cpp; the device server blocks the signals it reads).
#pragma once

#include <signal.h>
#include <spawn.h>

// Initialises the attributes so; the caller destroys them.
inline void vsCeSpawn_initUnblocked(posix_spawnattr_t* attributes) {
  posix_spawnattr_init(attributes);
  sigset_t none;
  sigemptyset(&none);
  posix_spawnattr_setsigmask(attributes, &none);
  posix_spawnattr_setflags(attributes, POSIX_SPAWN_SETSIGMASK);
}
