// Recording posters and trace (see test_port_events.h).
#include "tools/testport/test_port_events.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "port/trace.h"
#include "port/vm_window.h"
#include "vm/services/events/connection_event.h"
#include "vm/services/events/event_posters.h"
#include "vm/services/events/http_event.h"

namespace {

// One mutex guards `events`, `trace` and `taken` together, so a waiter reads each append and the
// cursor under the same lock. The echo streams and the refusal count are atomics and are read
// outside it.
std::mutex lock;
// Notified for each recorded event but not for trace lines; it wakes both
// `vsTestPortEvents_waitFor` and `vsTestPortEvents_next`.
std::condition_variable changed;
std::vector<NetEvent> events;
std::vector<std::string> trace;
// Cursor into `events`: `next` answers `events[taken]` and then advances it. `reset` zeroes it
// together with the list, so it never runs past `events.size()`.
size_t taken = 0;  // events handed out by vsTestPortEvents_next
std::atomic<FILE*> eventEcho{nullptr};
std::atomic<FILE*> traceEcho{nullptr};
// Messaging events still to be refused; `AmNotifyWmaEvent` takes them one at a time.
std::atomic<int32_t> wmaRefusals{0};

const char* sourceName(char source) {
  // Any source other than `h`, `s` or `w` prints as "ssl", which includes the secure socket's `S`.
  return source == 'h' ? "http" : source == 's' ? "socket" : source == 'w' ? "sms" : "ssl";
}

// The echo is written before the lock is taken, so with several posting threads the echoed lines
// can come out in a different order from the recorded list. It always answers 1.
int32_t record(char source, int32_t id, int32_t kind, int32_t value) {
  if (FILE* stream = eventEcho.load())
    std::fprintf(stream, "event %s %d %d\n", sourceName(source), kind, value);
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

int32_t AmNotifyWmaEvent(int32_t id, int32_t kind, int32_t value) {
  // A refusal is taken only while the count is still positive. When `compare_exchange_weak` fails
  // it reloads `left`, so two racing posters cannot both take the last refusal. For example, after
  // `refuseWma(2)` the first two calls answer 0 and record nothing, and the third is recorded.
  int32_t left = wmaRefusals.load();
  while (left > 0)
    if (wmaRefusals.compare_exchange_weak(left, left - 1)) return 0;
  return record('w', id, kind, value);
}

void vsTestPortEvents_refuseWma(int32_t n) { wmaRefusals.store(n); }

int32_t VmStateGet() { return kVmStateRunning; }
HWND VmWndGetHandle() { return nullptr; }

void TracePrintfA(const char* format, ...) {
  // `vsnprintf` cuts lines longer than 256 characters and always ends the buffer with NUL. The
  // echo adds no newline, so the format's own newline ends the echoed line.
  char text[257];
  va_list args;
  va_start(args, format);
  std::vsnprintf(text, sizeof text, format, args);
  va_end(args);
  if (FILE* stream = traceEcho.load()) std::fprintf(stream, "trace %s", text);
  std::lock_guard<std::mutex> guard(lock);
  trace.emplace_back(text);
}

void vsTestPortEvents_reset() {
  std::lock_guard<std::mutex> guard(lock);
  events.clear();
  trace.clear();
  taken = 0;
}

std::vector<NetEvent> vsTestPortEvents_waitFor(int32_t id, size_t n) {
  std::unique_lock<std::mutex> guard(lock);
  auto matching = [&] {
    std::vector<NetEvent> out;
    for (const NetEvent& e : events)
      if (e.id == id) out.push_back(e);
    return out;
  };
  // A bound against a hang only: every wait ends long before it.
  changed.wait_for(guard, std::chrono::seconds(20), [&] { return matching().size() >= n; });
  return matching();
}

std::vector<std::string> vsTestPortEvents_trace() {
  std::lock_guard<std::mutex> guard(lock);
  return trace;
}

NetEvent vsTestPortEvents_next() {
  std::unique_lock<std::mutex> guard(lock);
  // Waits with no bound and hands out events of every id in the order they arrived.
  changed.wait(guard, [] { return events.size() > taken; });
  return events[taken++];
}

void vsTestPortEvents_echo(FILE* events, FILE* trace) {
  eventEcho.store(events);
  traceEcho.store(trace);
}
