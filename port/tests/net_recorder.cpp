// Recording posters and trace (see net_recorder.h).
#include "port/tests/net_recorder.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "port/trace.h"
#include "port/vm_window.h"
#include "vm/services/events/connection_event.h"
#include "vm/services/events/http_event.h"

namespace {

// One mutex guards both the events and the trace lines. Every recorded event notifies the
// condition variable, which wakes any netRecorder_waitFor.
std::mutex lock;
std::condition_variable changed;
std::vector<NetEvent> events;
std::vector<std::string> trace;

// Every poster answers 1. The HTTP id is unsigned and is cast to the same int32 id field as the
// other sources.
int32_t record(char source, int32_t id, int32_t kind, int32_t value) {
  std::lock_guard<std::mutex> guard(lock);
  events.push_back({source, id, kind, value});
  changed.notify_all();
  return 1;
}

}  // namespace

int32_t AmNotifySocketEvent(int32_t id, int32_t kind, int32_t value) { return record('s', id, kind, value); }
int32_t AmNotifySecureSocketEvent(int32_t id, int32_t kind, int32_t value) {
  return record('S', id, kind, value);
}
int32_t AmNotifyHttpEvent(uint32_t id, int32_t kind, int32_t value) {
  return record('h', static_cast<int32_t>(id), kind, value);
}

// The port always sees the VM as running.
int32_t VmStateGet() { return kVmStateRunning; }

// A trace line is cut to 256 characters by the 257-byte buffer.
void TracePrintfA(const char* format, ...) {
  char text[257];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  std::lock_guard<std::mutex> guard(lock);
  trace.emplace_back(text);
}

void netRecorder_reset() {
  std::lock_guard<std::mutex> guard(lock);
  events.clear();
  trace.clear();
}

// Events are matched by id only, whatever their source. The predicate rebuilds the list on each
// wake-up. After a timed-out wait the list can hold fewer than n events, so callers must check its
// size.
std::vector<NetEvent> netRecorder_waitFor(int32_t id, size_t n) {
  std::unique_lock<std::mutex> guard(lock);
  auto matching = [&] {
    std::vector<NetEvent> out;
    for (const NetEvent& e : events)
      if (e.id == id) out.push_back(e);
    return out;
  };
  // A bound against a hang only: every wait ends long before it.
  bool done = changed.wait_for(guard, std::chrono::seconds(20), [&] { return matching().size() >= n; });
  EXPECT_TRUE(done) << "fewer than " << n << " events of " << id;
  return matching();
}

std::vector<std::string> netRecorder_trace() {
  std::lock_guard<std::mutex> guard(lock);
  return trace;
}
