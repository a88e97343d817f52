// The phone's data connection, shared by HTTP connections and sockets.
//
// One program-wide instance, created by the first openConnection with one
// synchronous establish call, counts its users; closeConnection(false)
// drops one user and releases the connection when none is left,
// closeConnection(true) releases it whatever the count. All callers run on
// the VM thread; the instance has no lock.
//
//   no instance ──openConnection──► instance {handle, references, connected}
//        ▲                                  │ closeConnection(force or last)
//        └──────────────────────────────────┘
#pragma once

#include <cstdint>

class cJConnManager {
 public:
  // Creates the instance when there is none (one establish call), counts a
  // reference and returns the connected flag (1 / 0). An existing instance
  // is neither checked nor retried.
  static int32_t openConnection();
  // The status word of the connection; 0x20 (disconnected) without an
  // instance.
  static uint32_t checkStatus();
  // A new establish call into the instance (created when missing, with no
  // reference); stores and returns the connected flag.
  static int32_t Reopen();
  // See above; nothing without an instance.
  static void closeConnection(bool force);

  static constexpr uint32_t kStatusDisconnected = 0x20;
};
