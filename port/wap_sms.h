// WapSmsImpl: the SMS porting functions (port/jk_wma.h) over SentrelLib.
//
// A server connection holds a Sentrel port opened with the VM window's
// handle (VmWndGetHandle), so that Sentrel's client check frees the ports
// of a VM that died. One reader thread serves every server port: each pass
// (every 100 ms) fetches the messages Sentrel holds for a port while fewer
// than kWapSmsQueueLimit of that port wait in the VM, parses their message
// text (port/wma_text.h), queues them oldest first and posts an arrival
// event {id, 3, 0}; an arrival whose event the VM refused is posted again
// on each later pass. Each send opens a fresh Sentrel port, hands Sentrel
// the message text and starts a sender thread that waits for Sentrel to
// finish, closes the port and posts {id, 1 or 4, 0}, again every 100 ms
// until the VM accepts it or the run ends. Every failing send closes its
// port at once.
//
// Invariants: at most one server connection; ids are unique among open
// connections; the connection list is the VM thread's alone; the reader's
// port list and queue each have their lock, and the reader holds the port
// lock for a whole pass. A message received stays queued until received or
// the program ends, also when its connection closes.
//
// The object is made at first use; the host finishes it at its end
// (WapSms_finish): the reader is stopped and waited for (at most 5 s; a
// reader that does not end keeps what it may still use), senders stop
// retrying their events. No static constructor or destructor touches it.
#pragma once

#include <cstdint>

inline constexpr uint32_t kWapSmsQueueLimit = 64;

// The host's end of the messaging: idempotent, harmless when unused.
void WapSms_finish();

// Messages of the port waiting in the VM (for tests).
uint32_t WapSms_queuedFor(uint16_t port);
