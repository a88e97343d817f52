// Recording posters for the network port's tests: the events the port
// posts (AmNotifySocketEvent, AmNotifySecureSocketEvent, AmNotifyHttpEvent)
// and its trace lines are kept in order, and a test waits for them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct NetEvent {
  char source;  // 's' socket, 'S' secure socket, 'h' HTTP
  int32_t id;
  int32_t kind;
  int32_t value;
  bool operator==(const NetEvent& other) const {
    return source == other.source && id == other.id && kind == other.kind && value == other.value;
  }
};

// Forgets the events and trace lines.
void netRecorder_reset();
// The events of one id, waiting until there are at least n of them (fails
// the test after a generous bound).
std::vector<NetEvent> netRecorder_waitFor(int32_t id, size_t n);
// The trace lines so far.
std::vector<std::string> netRecorder_trace();
