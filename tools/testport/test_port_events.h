// Recording posters for programs that run the network port without a VM
// (its tests, fuzz targets, jknet): the events the port posts
// (AmNotifySocketEvent, AmNotifySecureSocketEvent, AmNotifyHttpEvent) and
// the messaging port's (AmNotifyWmaEvent) and its trace lines (TracePrintfA)
// are kept in order, and a caller waits for them; VmStateGet answers 1 and
// VmWndGetHandle NULL. A library of its own (testport_events),
// never linked with the test port, which defines the trace itself.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

struct NetEvent {
  char source;  // 's' socket, 'S' secure socket, 'h' HTTP, 'w' messaging
  int32_t id;
  int32_t kind;
  int32_t value;
  bool operator==(const NetEvent& other) const {
    return source == other.source && id == other.id && kind == other.kind && value == other.value;
  }
};

// The next n messaging events are refused (answer 0, not recorded), as a
// full queue or a suspended VM refuses them.
void vsTestPortEvents_refuseWma(int32_t n);
// Forgets the events and trace lines.
void vsTestPortEvents_reset();
// The events of one id, waiting until there are at least n of them or a
// generous bound against a hang has passed (then fewer are returned).
std::vector<NetEvent> vsTestPortEvents_waitFor(int32_t id, size_t n);
// The next event not taken yet, of any id, in the order they came
// (waiting for it without bound: for a caller whose every command ends in
// an event).
NetEvent vsTestPortEvents_next();
// The trace lines so far.
std::vector<std::string> vsTestPortEvents_trace();
// Also writes each event, as it arrives, as "event SOURCE KIND VALUE"
// (SOURCE http, socket or ssl) to `events`, and each trace line after
// "trace " to `trace` (null: none).
void vsTestPortEvents_echo(FILE* events, FILE* trace);
