// The media framework core (see media_base.h).
#include "media/media_base.h"

#include <cstring>

#include "port/media.h"
#include "vm/services/events/event_queue.h"
#include "vm/services/memory/memory_service.h"

// The per-run state that every function here reads and writes: the handler table, the open-player
// and check lists, the suspended flag, the queue id and the hook table, all zero at the start of a
// run.
VS_VMBSS(MediaBaseState) vsMediaBase = {};

namespace {

// Words of the event queue's ring per player, and the size of one event.
constexpr int32_t kRingWordsPerPlayer = 6;
// Matches the five words of MediaEvent, so one posted event is one MediaEvent.
constexpr int32_t kEventWords = 5;

// Each lifecycle callback ignores its hook-table argument and forwards to the matching all-player
// operation below.
void lOnSuspended(VmPtr<VsVmHookTable>*) { mediaBase_suspendAll(); }
void lOnResumed(VmPtr<VsVmHookTable>*) { mediaBase_resumeAll(); }
void lOnStopped(VmPtr<VsVmHookTable>*) { mediaBase_terminateAll(); }

// Registers the hook table once per run: 0, or -1.
int32_t lRegisterHooks() {
  // A repeat call returns 0 at once, so both mediaBase_initialize and mediaBase_playNote can call
  // it.
  if (vsMediaBase.hooksRegistered != 0) return 0;
  vsMediaBase.hooks = vsVmHooks_make(nullptr, lOnSuspended, lOnResumed, lOnStopped);
  // A register result of 0 is a failure; hooksRegistered stays 0, so the next call tries again.
  if (vsVmHooks_register(&vsMediaBase.hooks) == 0) return -1;
  vsMediaBase.hooksRegistered = 1;
  return 0;
}

// A node with no prev is the list head, so the head moves to its successor; the node's own links
// are left unchanged.
void lUnlink(MediaOpenPlayer* node) {
  if (node->prev)
    node->prev->next = node->next.get();
  else
    vsMediaBase.openPlayers = node->next.get();
  if (node->next) node->next->prev = node->prev.get();
}

// After the player's destruction: nothing reads its data any more.
void lFree(MediaOpenPlayer* node) {
  if (node->data) vsMemory_freePointer(node->data.get());
  vsMemory_freePointer(node);
}

}  // namespace

// The flag is set before the table is built, so a second call never rebuilds it, even after a
// failed allocation; that failure leaves handlerCount at 0 and only the hook result is returned.
int32_t mediaBase_initialize() {
  if (vsMediaBase.initialized != 0) return 0;
  vsMediaBase.initialized = 1;
  int32_t count = 0;
  const int32_t* types = JkMediaGetTypeList(&count);
  if (types != nullptr && count > 0) {
    auto* table = static_cast<VmPtr<const MediaPlayerFuncs>*>(
        vsMemory_allocPointer(count * static_cast<int32_t>(sizeof(VmPtr<const MediaPlayerFuncs>))));
    vsMediaBase.handlers = table;
    vsMediaBase.handlerCount = 0;
    // Only non-null records are packed in, so handlerCount can be below count: types {257, 258,
    // 259} with no record for 258 give two entries, with 259 at index 1.
    for (int32_t i = 0; table != nullptr && i < count; ++i) {
      const MediaPlayerFuncs* funcs = JkMediaGetPlayerFuncs(types[i]);
      if (funcs != nullptr) table[vsMediaBase.handlerCount++] = funcs;
    }
  }
  return lRegisterHooks();
}

// Linear search in table order, where the first match wins; it returns null when the table was
// never built.
const MediaPlayerFuncs* mediaBase_getHandler(int32_t mediaType) {
  for (int32_t i = 0; i < vsMediaBase.handlerCount; ++i) {
    const MediaPlayerFuncs* funcs = vsMediaBase.handlers.get()[i].get();
    if (funcs->mediaType == static_cast<uint32_t>(mediaType)) return funcs;
  }
  return nullptr;
}

// Only an answer of exactly 1 counts as a match; any other answer moves on to the next handler.
int32_t mediaBase_probeType(const uint8_t* data, int32_t length) {
  for (int32_t i = 0; i < vsMediaBase.handlerCount; ++i) {
    const MediaPlayerFuncs* funcs = vsMediaBase.handlers.get()[i].get();
    if (funcs->probe(data, length) == 1) return static_cast<int32_t>(funcs->mediaType);
  }
  return -1;
}

VmPtr<const MediaPlayerFuncs>* mediaBase_getHandlers(int32_t* count) {
  *count = vsMediaBase.handlerCount;
  return vsMediaBase.handlers.get();
}

// New nodes go in at the head, so the list runs newest first; a duplicate (type, id) is not
// refused, and findPlayer returns the newest one.
int32_t mediaBase_addPlayer(int32_t mediaType, int32_t playerId, const MediaPlayerFuncs* handler) {
  if (handler == nullptr) return -1;
  auto* node = static_cast<MediaOpenPlayer*>(vsMemory_allocPointer(sizeof(MediaOpenPlayer)));
  if (node == nullptr) return -1;
  node->mediaType = static_cast<uint32_t>(mediaType);
  node->playerId = static_cast<uint32_t>(playerId);
  node->handler = handler;
  node->data = nullptr;
  node->suspended = 0;
  node->prev = nullptr;
  node->next = vsMediaBase.openPlayers.get();
  if (vsMediaBase.openPlayers) vsMediaBase.openPlayers->prev = node;
  vsMediaBase.openPlayers = node;
  return 0;
}

MediaOpenPlayer* mediaBase_findPlayer(int32_t mediaType, int32_t playerId) {
  for (MediaOpenPlayer* node = vsMediaBase.openPlayers.get(); node != nullptr; node = node->next.get()) {
    if (node->mediaType == static_cast<uint32_t>(mediaType) &&
        node->playerId == static_cast<uint32_t>(playerId))
      return node;
  }
  return nullptr;
}

int32_t mediaBase_removePlayer(int32_t mediaType, int32_t playerId) {
  MediaOpenPlayer* node = mediaBase_findPlayer(mediaType, playerId);
  if (node == nullptr) return -1;
  lUnlink(node);
  node->handler->destroy(playerId);
  // The data copy is freed only after destroy returns, because the player may read it until then.
  lFree(node);
  return 0;
}

// A negative length returns 0 without allocating; a length of 0 still allocates one byte and
// copies nothing, so the handler gets a non-null pointer and the entry has a block to free.
int32_t mediaBase_openCheck(const MediaPlayerFuncs* handler, const uint8_t* data, int32_t length) {
  if (length < 0) return 0;
  auto* entry = static_cast<MediaCheckCopy*>(vsMemory_allocPointer(sizeof(MediaCheckCopy)));
  auto* copy = static_cast<uint8_t*>(vsMemory_allocPointer(length > 0 ? length : 1));
  if (entry == nullptr || copy == nullptr) {
    if (entry != nullptr) vsMemory_freePointer(entry);
    if (copy != nullptr) vsMemory_freePointer(copy);
    return 0;
  }
  if (length > 0) std::memcpy(copy, data, static_cast<size_t>(length));
  const int32_t checkId = handler->openForCheck(copy, length);
  // A check id of 0 means the handler refused; both blocks are freed and nothing is listed.
  if (checkId == 0) {
    vsMemory_freePointer(entry);
    vsMemory_freePointer(copy);
    return 0;
  }
  entry->checkId = checkId;
  entry->handler = handler;
  entry->data = copy;
  entry->next = vsMediaBase.checks.get();
  vsMediaBase.checks = entry;
  return checkId;
}

// The slot is closed even when no entry matches; an entry must match both id and handler, since
// two types can hand out the same check id.
int32_t mediaBase_closeCheck(const MediaPlayerFuncs* handler, int32_t checkId) {
  const int32_t result = handler->checkClose(checkId);
  // link addresses the pointer that holds the current entry, so unlinking the head and an inner
  // entry is the same assignment; only the first match is removed.
  for (VmPtr<MediaCheckCopy>* link = &vsMediaBase.checks; link->get() != nullptr; link = &link->get()->next) {
    MediaCheckCopy* entry = link->get();
    if (entry->checkId != checkId || entry->handler.get() != handler) continue;
    *link = entry->next.get();
    vsMemory_freePointer(entry->data.get());
    vsMemory_freePointer(entry);
    break;
  }
  return result;
}

int32_t mediaBase_openEventQueue(int32_t players) {
  // The ring size is players times 6, cut to 16 bits: for example, 3 players give 18 words.
  const int32_t ringWords =
      static_cast<int16_t>(static_cast<uint32_t>(players * kRingWordsPerPlayer) & 0xFFFF);
  VsEventQueue* queue = vsK6Event_createQueue(ringWords, kEventWords, 0);
  vsMediaBase.queueId = vsK6Event_registerQueue(queue);
  return vsK6Event_registerThread(queue, kVsEventKindUi);
}

int32_t mediaBase_postEvent(const uint32_t* words) {
  // Before the queue opens, events are dropped but reported as posted.
  if (vsMediaBase.queueId == 0) return 0;
  return vsK6Event_post(words, kEventWords, vsMediaBase.queueId) == 1 ? 0 : -1;
}

int32_t mediaBase_playNote(int32_t note, int32_t duration, int32_t volume) {
  // Registering the hooks here means a note played before initialisation is still stopped by
  // suspension and termination.
  if (lRegisterHooks() != 0) return -1;
  return JkMediaTonePlayNote(note, duration, volume);
}

void mediaBase_suspendAll() {
  // Notes are stopped on every call; the flag guards only the player walk, so a repeated
  // suspension never suspends a player twice.
  JkMediaToneStopAllNotes();
  if (vsMediaBase.suspended != 0) return;
  vsMediaBase.suspended = 1;
  for (MediaOpenPlayer* node = vsMediaBase.openPlayers.get(); node != nullptr; node = node->next.get()) {
    // Marks the players this suspension reached; resumeAll skips nodes still at 0, such as players
    // added while suspended.
    node->suspended = 1;
    node->handler->suspend(static_cast<int32_t>(node->playerId));
  }
}

void mediaBase_resumeAll() {
  if (vsMediaBase.suspended == 0) return;
  vsMediaBase.suspended = 0;
  for (MediaOpenPlayer* node = vsMediaBase.openPlayers.get(); node != nullptr; node = node->next.get()) {
    if (node->suspended == 0) continue;
    node->suspended = 0;
    node->handler->resume(static_cast<int32_t>(node->playerId));
  }
}

void mediaBase_terminateAll() {
  JkMediaToneStopAllNotes();
  // The head is taken each time until the list is empty, with each node unlinked, destroyed and
  // then freed, in that order.
  while (MediaOpenPlayer* node = vsMediaBase.openPlayers.get()) {
    lUnlink(node);
    node->handler->destroy(static_cast<int32_t>(node->playerId));
    lFree(node);
  }
  while (MediaCheckCopy* entry = vsMediaBase.checks.get()) {
    vsMediaBase.checks = entry->next.get();
    entry->handler->checkClose(entry->checkId);
    vsMemory_freePointer(entry->data.get());
    vsMemory_freePointer(entry);
  }
  JkMediaHookDataReleased(0, 0);
}
