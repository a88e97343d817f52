// The MIDI playback thread and single tones (see midi_playback.h).
#include "media/midi_playback.h"

#include <condition_variable>
#include <mutex>
#include <new>

#include "ce/core/clock.h"
#include "ce/core/kernel_object.h"
#include "ce/core/thread.h"
#include "ce/core/wait.h"
#include "ce/mm/mmtimer.h"
#include "ce/user/queue.h"
#include "media/midi_comm.h"
#include "port/trace.h"
#include "vm/services/lifecycle/vm_hooks.h"

namespace {

// Thread messages.
constexpr UINT MIDI_EVENT_POST = 0;
// TIMEOUT_EVENT carries an event that the timer took off the pending list because it fell due. The
// thread sends and frees it just as it does an immediate post.
constexpr UINT TIMEOUT_EVENT = 1;
constexpr UINT EXIT_REQUEST = 2;

// This is the timer period and also the resolution asked of timeBeginPeriod, which timeEndPeriod
// must repeat. A scheduled event goes out up to one period after it falls due.
constexpr UINT kTimerMs = 5;
constexpr DWORD kThreadStack = 512;
constexpr DWORD kExitWaitMs = 500;

constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kProgramChange = 0xC0;
constexpr uint8_t kControlVolume = 7;
constexpr uint8_t kVelocity = 127;
constexpr int kNotes = 128;

// The poster allocates each event, and whoever holds it last frees it: lSend after sending, a
// caller whose post failed, or destroy for what is still pending.
struct MidiTimedEvent {
  uint32_t time;  // the delay in ms, then the due time on timeGetTime's clock
  MidiTimedEvent* next;
  uint8_t status;
  uint8_t data1;
  uint8_t data2;
};

// pending is kept in ascending due time. The thread inserts into it and the timer callback takes
// from its head, both under lock.
struct MidiPlaybackContext {
  HANDLE thread;
  DWORD threadId;
  MidiTimedEvent* pending;
  UINT timer;
  std::mutex lock;
};

// The context and the count of messages posted to and handled by the
// thread; the lock guards the pointer (the context's own lock the list).
std::mutex gContextLock;
MidiPlaybackContext* gContext = nullptr;
std::mutex gIdleLock;
std::condition_variable gIdle;
uint64_t gPosted = 0;
uint64_t gHandled = 0;

// The hooks of single tones, registered when a run starts the thread: the
// VM's stop ends it (after the framework's stop-all).
VsVmHookTable gHooks;

// Counting before posting means a waiter never sees the counts equal while a message is in flight.
// A failed post takes its count back and wakes waiters, since that may make the counts equal. On
// false the caller still owns the event.
bool lPostToThread(DWORD threadId, UINT message, MidiTimedEvent* event) {
  {
    std::lock_guard<std::mutex> idle(gIdleLock);
    ++gPosted;
  }
  if (PostThreadMessageW(threadId, message, 0, reinterpret_cast<LPARAM>(event)) != FALSE) return true;
  std::lock_guard<std::mutex> idle(gIdleLock);
  --gPosted;
  gIdle.notify_all();
  return false;
}

void lHandled() {
  std::lock_guard<std::mutex> idle(gIdleLock);
  ++gHandled;
  gIdle.notify_all();
}

void lSend(MidiTimedEvent* event) {
  midiCommSendShort(event->status, event->data1, event->data2);
  delete event;
}

// Example: a delay of 250 taken at timeGetTime 10000 is due at 10250. It goes after every entry
// due at or before 10250, so events with equal due times keep their posting order.
void scheduleMidiEvent(MidiPlaybackContext* context, MidiTimedEvent* event) {
  TracePrintfA("scheduleMidiEvent\n");
  event->time += timeGetTime();
  std::lock_guard<std::mutex> lock(context->lock);
  MidiTimedEvent** at = &context->pending;
  while (*at != nullptr && (*at)->time <= event->time) at = &(*at)->next;
  event->next = *at;
  *at = event;
}

// The shared output stays open from before the first message until the loop ends, either by the
// exit request or by GetMessageW returning 0 or -1.
DWORD playThreadFunct(LPVOID parameter) {
  auto* context = static_cast<MidiPlaybackContext*>(parameter);
  TracePrintfA("playThread - started\n");
  midiCommOpen();
  MSG msg{};
  while (GetMessageW(&msg, nullptr, 0, 0) > 0) {
    auto* event = reinterpret_cast<MidiTimedEvent*>(msg.lParam);
    if (msg.message == EXIT_REQUEST) {
      TracePrintfA("playThread - exit request received\n");
      lHandled();
      break;
    }
    // A delay of 0 sends at once. Any other delay is scheduled here, on this thread, and comes
    // back later from the timer as TIMEOUT_EVENT.
    if (msg.message == MIDI_EVENT_POST && event->time != 0) {
      TracePrintfA("playThread - MIDI_EVENT_POST scheduling for later\n");
      scheduleMidiEvent(context, event);
    } else if (msg.message == MIDI_EVENT_POST) {
      TracePrintfA("playThread - MIDI_EVENT_POST sending now\n");
      lSend(event);
    } else if (msg.message == TIMEOUT_EVENT) {
      TracePrintfA("playThread - TIMEOUT_EVENT\n");
      lSend(event);
    }
    // The message is counted only after the send, so midiPlaybackWaitIdle returns once the output
    // has gone out, not merely once the message left the queue.
    lHandled();
  }
  midiCommClose();
  TracePrintfA("playThread - finished\n");
  return 0;
}

// This runs on the timer's own thread. The signed difference keeps the wrap of the 32-bit clock
// right: due 0x00000010 at now 0xFFFFFFF0 gives 0x20, so the event is not yet due. Due events are
// handed to the playback thread; one that cannot be posted is freed unsent.
void lOnTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  auto* context = reinterpret_cast<MidiPlaybackContext*>(user);
  const DWORD now = timeGetTime();
  std::lock_guard<std::mutex> lock(context->lock);
  while (context->pending != nullptr && static_cast<int32_t>(context->pending->time - now) <= 0) {
    MidiTimedEvent* event = context->pending;
    context->pending = event->next;
    event->next = nullptr;
    if (!lPostToThread(context->threadId, TIMEOUT_EVENT, event)) delete event;
  }
}

void lOnStopped(VmPtr<VsVmHookTable>*) { midiPlaybackDestroy(); }

}  // namespace

// While a thread runs, this returns that thread's timer id and starts nothing. The thread starts
// before the timer because the timer posts to its id. The answer is timeSetEvent's, so it is also
// 0 when only the timer failed, and the context is installed either way.
uint32_t midiPlaybackInit() {
  TracePrintfA("midiPlaybackInit");
  std::lock_guard<std::mutex> guard(gContextLock);
  if (gContext != nullptr) return gContext->timer;
  auto* context = new (std::nothrow) MidiPlaybackContext{};
  if (context == nullptr) return 0;
  TIMECAPS caps{};
  timeGetDevCaps(&caps, sizeof caps);
  TracePrintfA("  tc.wPeriodMin=%d\n", static_cast<int>(caps.wPeriodMin));
  TracePrintfA("  tc.wPeriodMax=%d\n", static_cast<int>(caps.wPeriodMax));
  context->thread = CreateThread(nullptr, kThreadStack, playThreadFunct, context, 0, &context->threadId);
  if (context->thread == nullptr) {
    delete context;
    return 0;
  }
  TracePrintfA("CreateThread(playThreadFunct) threadID = 0x%08X\n", static_cast<unsigned>(context->threadId));
  timeBeginPeriod(kTimerMs);
  context->timer =
      timeSetEvent(kTimerMs, kTimerMs, lOnTimer, reinterpret_cast<DWORD_PTR>(context), TIME_PERIODIC);
  gContext = context;
  return context->timer;
}

// Detaching the context first makes later posts drop their messages. The timer is killed before
// the exit request is posted, and pending is freed only after the thread has ended, so neither
// touches the list then.
void midiPlaybackDestroy() {
  MidiPlaybackContext* context = nullptr;
  {
    std::lock_guard<std::mutex> guard(gContextLock);
    context = gContext;
    gContext = nullptr;
  }
  if (context == nullptr) return;
  TracePrintfA("midiPlaybackDestroy\n");
  if (context->timer != 0) timeKillEvent(context->timer);
  timeEndPeriod(kTimerMs);
  lPostToThread(context->threadId, EXIT_REQUEST, nullptr);
  // The infinite wait makes sure a terminated thread is gone before its context is freed.
  if (WaitForSingleObject(context->thread, kExitWaitMs) != WAIT_OBJECT_0) {
    TracePrintfA("midiPlaybackDestroy - playThread exit timeout, terminating !!\n");
    TerminateThread(context->thread, 0);
    WaitForSingleObject(context->thread, INFINITE);
  }
  CloseHandle(context->thread);
  // The pending events, those the thread scheduled before the exit request
  // included, are freed unsent: the timer that would send them is gone.
  while (MidiTimedEvent* event = context->pending) {
    context->pending = event->next;
    delete event;
  }
  delete context;
  // Messages the thread never took (posted before the exit request) are
  // gone with its queue.
  std::lock_guard<std::mutex> idle(gIdleLock);
  // This releases any waiter whose messages went away with the thread's queue.
  gHandled = gPosted;
  gIdle.notify_all();
}

// Holding gContextLock across the post keeps destroy from detaching and freeing the context in
// between.
void midiPlaybackPost(uint32_t delayMs, uint8_t status, uint8_t data1, uint8_t data2) {
  std::lock_guard<std::mutex> guard(gContextLock);
  if (gContext == nullptr) return;
  auto* event = new (std::nothrow) MidiTimedEvent{delayMs, nullptr, status, data1, data2};
  if (event != nullptr && !lPostToThread(gContext->threadId, MIDI_EVENT_POST, event)) delete event;
}

void midiPlaybackWaitIdle() {
  std::unique_lock<std::mutex> idle(gIdleLock);
  gIdle.wait(idle, [] { return gHandled == gPosted; });
}

// Channel 0 gets the volume as control 7, program 0, a note on at velocity 127 at once, and a note
// off after duration ms. Note and volume keep only their low 8 bits, so a note of 300 goes out as
// 44.
int32_t tonePlayerPlayNote(int32_t note, int32_t duration, int32_t volume) {
  TracePrintfA("tonePlayerPlayNote note=%d, duration=%d, volume=%d\n", note, duration, volume);
  bool running = false;
  {
    std::lock_guard<std::mutex> guard(gContextLock);
    running = gContext != nullptr;
  }
  if (!running) {
    gHooks = vsVmHooks_make(nullptr, nullptr, nullptr, lOnStopped);
    if (vsVmHooks_register(&gHooks) == 0 || midiPlaybackInit() == 0) return -1;
  }
  const auto n = static_cast<uint8_t>(note);
  midiPlaybackPost(0, kControlChange, kControlVolume, static_cast<uint8_t>(volume));
  midiPlaybackPost(0, kProgramChange, 0, 0);
  midiPlaybackPost(0, kNoteOn, n, kVelocity);
  midiPlaybackPost(static_cast<uint32_t>(duration), kNoteOff, n, 0);
  return 0;
}

// Note offs that are already scheduled stay pending and still go out when due.
void tonePlayerStopAllNotes() {
  TracePrintfA("tonePlayerStopAllNotes\n");
  for (int n = 0; n < kNotes; ++n) midiPlaybackPost(0, kNoteOff, static_cast<uint8_t>(n), 0);
}
