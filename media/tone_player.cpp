// The tone-sequence player (see tone_player.h).
#include "media/tone_player.h"

#include <mutex>
#include <new>
#include <vector>

#include "ce/mm/mmtimer.h"
#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/midi_comm.h"
#include "media/tone_seq.h"
#include "vm/services/memory/memory_service.h"

namespace {

// One timer period of kTimerMs is one tick. Media time advances by kTickUs per tick, and the
// parser is opened with the same tick length.
constexpr int32_t kTickUs = 2000;
constexpr UINT kTimerMs = 2;
// The shared output's player channels are 0 to 3; this is also the link maximum reported.
constexpr int32_t kChannels = 4;
// Player ids cycle through 1 to this value.
constexpr int32_t kLastId = 0xFFFF;
constexpr int32_t kVolumeMax = 127;
// The range of sequence tempos lSet accepts.
constexpr int32_t kSequenceTempoMin = 20;
constexpr int32_t kSequenceTempoMax = 508;
// Limits the speed range reports; 100000 is the rate that leaves lCountdown unchanged.
constexpr int32_t kRateMin = 50000;
constexpr int32_t kRateMax = 200000;
// Pitch values of plus or minus this map to the bend extremes in lAdvance.
constexpr int32_t kPitchRange = 12000;
constexpr int32_t kBendCentre = 8192;
constexpr int32_t kBendMax = 16383;
constexpr char16_t kMimeType[] = u"audio/x-tone-seq";

// Channel message kinds; lSend ORs in the channel number.
constexpr uint8_t kNoteOff = 0x80;
constexpr uint8_t kNoteOn = 0x90;
constexpr uint8_t kControlChange = 0xB0;
constexpr uint8_t kPitchBend = 0xE0;
constexpr uint8_t kControlVolume = 7;
constexpr uint8_t kControlPan = 10;
constexpr uint8_t kControlAllNotesOff = 123;
constexpr uint8_t kVelocity = 127;
// At load: pitch-bend range 12 semitones, then the null registered parameter.
constexpr uint8_t kLoadControls[][2] = {{101, 0}, {100, 0}, {6, 12}, {38, 0}, {101, 127}, {100, 127}};

// One player in the gPlayers list; every field is read and written under gLock.
struct TonePlayer {
  int32_t id = 0;
  // States are compared by order (below Prefetched, at least Prefetched) and tested as bits 1u <<
  // state in lGroup masks.
  int32_t state = kMediaStateEmpty;
  // The caller's buffer, held by pointer and never freed here.
  const uint8_t* data = nullptr;
  int32_t length = 0;
  int32_t volume = 100;
  int32_t mediaTime = 0;
  // The sounding note, or -1; lNoteOff sends its note-off.
  int32_t currentNote = -1;
  // With rate 100000 and tempo equal to sequenceTempo * 1000, lCountdown leaves event lengths
  // unchanged.
  int32_t rate = 100000;
  int32_t sequenceTempo = 120;
  int32_t tempo = 120000;
  int32_t stopHigh = kMediaNoStopHigh;
  uint32_t stopLow = kMediaNoStopLow;
  // The media time at which a tick pauses the group; kMediaNoStop when none is set.
  int32_t effectiveStop = kMediaNoStop;
  int32_t pitch = 0;
  // The output channel from lAllocChannel, -1 until the first load.
  int32_t channel = -1;
  int32_t pan = 64;
  // The id of the group head this player is linked to, 0 when unlinked.
  int32_t master = 0;
  // Owned by the player: closed when replaced, on an lSet with null data, and in lDestroy.
  ToneSeqParser* parser = nullptr;
  // The periodic timer id, 0 when there is none. lOnTimer ignores ticks whose id differs.
  UINT timer = 0;
  // Ticks still left for the current event before the next one is fetched.
  int32_t countdown = 0;
  // Passes left: 1 ends at the next sequence end, larger values count down, and 0 or less loops
  // without end.
  int32_t loopCount = 0;
  TonePlayer* next = nullptr;
};

// Guards the list, every player and the channel table. std::mutex is not recursive, so the
// ...Locked helpers expect it already held.
std::mutex gLock;
TonePlayer* gPlayers = nullptr;
int32_t gLastId = 1;
// The channels of the shared output held by tone players.
int32_t gChannelInUse[kChannels] = {};
// The number of flags set. The output is opened when this leaves 0 and closed when it returns to
// 0.
int32_t gChannelUsers = 0;

// What an operation or a tick leaves to do once the lock is released.
struct After {
  // Timer kills and event posts wait here, so neither call runs while gLock is held; the timer
  // callback itself takes gLock.
  std::vector<UINT> timers;
  std::vector<MediaEvent> events;
  void run() {
    for (UINT t : timers) timeKillEvent(t);
    // The event is handed over by the address of its first field.
    for (const MediaEvent& e : events) mediaBase_postEvent(&e.playerId);
  }
  void post(int32_t id, uint32_t code, int32_t value) {
    events.push_back({static_cast<uint32_t>(id), kMediaTypeTone, code, 0, static_cast<uint32_t>(value)});
  }
};

void* lAllocate(int32_t size) { return vsMemory_allocPointer(size); }
void lFree(void* block) { vsMemory_freePointer(block); }

TonePlayer* lFind(int32_t id) {
  for (TonePlayer* p = gPlayers; p != nullptr; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

// Check ids are player ids plus kMediaCheckIdBase. Larger ids are mapped back; others are looked
// up as given.
TonePlayer* lFindAny(int32_t id) { return lFind(id > kMediaCheckIdBase ? id - kMediaCheckIdBase : id); }

// Messages on the player's channel; nothing without one.
void lSend(const TonePlayer* p, uint8_t kind, int32_t data1, int32_t data2) {
  // The status byte is kind | channel, so note-on on channel 2 gives 0x92. Nothing goes out once
  // the channel has been released.
  if (p->channel < 0 || gChannelInUse[p->channel] == 0) return;
  midiCommSendShort(static_cast<uint8_t>(kind | p->channel), static_cast<uint8_t>(data1),
                    static_cast<uint8_t>(data2));
}

void lNoteOff(TonePlayer* p) {
  if (p->currentNote >= 0) lSend(p, kNoteOff, p->currentNote, 0);
  p->currentNote = -1;
}

void lKillTimer(TonePlayer* p, After* after) {
  // The kill is only queued. The id is cleared at once, so lOnTimer drops any further ticks of the
  // old timer.
  if (p->timer != 0) after->timers.push_back(p->timer);
  p->timer = 0;
}

// Converts event ticks to timer ticks in 64 bits, capped at INT32_MAX. With 10 ticks, rate 200000
// and tempo 120000 for sequence tempo 120: 10 * 100000 / 200000 = 5, then 5 * 120 * 1000 / 120000
// = 5. Division truncates, so 3 ticks at that rate give 1.
int32_t lCountdown(const TonePlayer* p, int32_t ticks) {
  int64_t n = int64_t{ticks} * 100000 / p->rate * p->sequenceTempo * 1000 / p->tempo;
  return n > 0x7FFFFFFF ? 0x7FFFFFFF : static_cast<int32_t>(n);
}

void lOnTimer(UINT, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR);

// Starts one player (state 2 or a paused player's restart): its pan, the
// state and a timer unless it has one.
void lRun(TonePlayer* p) {
  lSend(p, kControlChange, kControlPan, p->pan);
  p->state = kMediaStateStarted;
  // Pausing killed the timer, so a restarted player gets a new one while its countdown and media
  // time carry on.
  if (p->timer == 0)
    p->timer = timeSetEvent(kTimerMs, kTimerMs, lOnTimer, static_cast<DWORD_PTR>(p->id), TIME_PERIODIC);
}

void lStopOne(TonePlayer* p, After* after) {
  lKillTimer(p, after);
  lNoteOff(p);
  p->state = kMediaStatePrefetched;
  p->countdown = 0;
  p->mediaTime = 0;
  if (p->parser != nullptr) toneSeq_rewind(p->parser);
}

void lPauseOne(TonePlayer* p, After* after) {
  lKillTimer(p, after);
  lNoteOff(p);
  p->state = kMediaStatePaused;
}

// Calls op on every member of id's group that is in one of the states
// mask allows: 0 when one was, -1 otherwise (also for a linked player).
template <typename Op>
int32_t lGroup(int32_t id, uint32_t stateMask, Op op) {
  // Only an unlinked head names a group; its members are the players whose master is id.
  TonePlayer* head = lFind(id);
  if (head == nullptr || head->master != 0) return -1;
  int32_t result = -1;
  for (TonePlayer* p = gPlayers; p != nullptr; p = p->next) {
    // With mask 1u << kMediaStateStarted, for example, only started members are taken.
    if ((p->id != id && p->master != id) || (stateMask & (1u << p->state)) == 0) continue;
    op(p);
    result = 0;
  }
  return result;
}

// Counts the current event down or fetches the next one: false when the
// sequence ended, which ends the pass (the next starts with the next tick,
// from media time 0) or the playback.
bool lAdvance(TonePlayer* p, After* after) {
  // An event fetched with countdown n occupies its fetching tick plus n more.
  if (p->countdown >= 1) {
    --p->countdown;
    return true;
  }
  lNoteOff(p);
  ToneSeqEvent event{};
  // Any result other than 1 ends the pass. Media time resets, and the value it had reached goes
  // with the event.
  if (toneSeq_nextEvent(p->parser, &event) != 1) {
    const int32_t before = p->mediaTime;
    toneSeq_rewind(p->parser);
    p->mediaTime = 0;
    p->countdown = 0;
    // loopCount 3 posts Looped twice and ends on the third pass.
    if (p->loopCount == 1) {
      lKillTimer(p, after);
      p->state = kMediaStatePrefetched;
      after->post(p->id, kMediaEventEndOfMedia, before);
    } else {
      if (p->loopCount > 0) --p->loopCount;
      after->post(p->id, kMediaEventLooped, before);
    }
    return false;
  }
  // Maps pitch to a 14-bit bend around 8192. Pitch 6000 gives 8192 + 4096 = 12288, sent as low 0
  // and high 96; pitch 12000 gives 16384, clamped to 16383.
  int32_t bend = kBendCentre + static_cast<int32_t>(int64_t{p->pitch} * kBendCentre / kPitchRange);
  bend = bend < 0 ? 0 : bend > kBendMax ? kBendMax : bend;
  lSend(p, kPitchBend, bend & 0x7F, bend >> 7);
  // Event volume 100 at player volume 127 gives 127.
  const int32_t v = event.volume * p->volume / 100;
  // Volume and note-on go out only when both fit in 7 bits; the note is still recorded and timed.
  if (event.note >= 0 && event.note <= 127 && v >= 0 && v <= 127) {
    lSend(p, kControlChange, kControlVolume, v);
    lSend(p, kNoteOn, event.note, kVelocity);
  }
  p->currentNote = event.note;
  p->countdown = lCountdown(p, event.ticks);
  return true;
}

void lOnTimer(UINT timer, UINT, DWORD_PTR user, DWORD_PTR, DWORD_PTR) {
  After after;
  {
    std::lock_guard<std::mutex> lock(gLock);
    // A timer being killed (the player has a new one or none) does nothing.
    TonePlayer* p = lFind(static_cast<int32_t>(user));
    // Also ignores ticks for players that are not started and for ids no longer in the list.
    if (p == nullptr || p->state != kMediaStateStarted || p->parser == nullptr || p->timer != timer) return;
    if (lAdvance(p, &after)) {
      // Only a tick that did not end a pass advances media time.
      p->mediaTime += kTickUs;
      if (p->effectiveStop <= p->mediaTime) {
        // The stop time pauses the whole group.
        lGroup(p->master != 0 ? p->master : p->id, 1u << kMediaStateStarted,
               [&after](TonePlayer* m) { lPauseOne(m, &after); });
        // Covers p when the group walk did not pause it.
        if (p->state == kMediaStateStarted) lPauseOne(p, &after);
        // The stop time fires once, and only this player's is cleared.
        p->stopHigh = kMediaNoStopHigh;
        p->stopLow = kMediaNoStopLow;
        p->effectiveStop = kMediaNoStop;
        after.post(p->id, kMediaEventStoppedAtTime, p->mediaTime);
      }
    }
  }
  after.run();
}

int32_t lAllocChannel(TonePlayer* p) {
  // The first user clears every flag and opens the shared output. A failed open returns -1 with
  // nothing taken.
  if (gChannelUsers == 0) {
    for (int32_t& flag : gChannelInUse) flag = 0;
    if (midiCommOpen() == 0) return -1;
  }
  for (int32_t c = 0; c < kChannels; ++c) {
    if (gChannelInUse[c] != 0) continue;
    gChannelInUse[c] = 1;
    ++gChannelUsers;
    p->channel = c;
    return 0;
  }
  // All four channels are held by other players.
  return -1;
}

void lReleaseChannel(TonePlayer* p) {
  if (p->channel < 0 || gChannelInUse[p->channel] == 0) return;
  // Silences the channel before another player can take it; the last user closes the output.
  lSend(p, kControlChange, kControlAllNotesOff, 0);
  gChannelInUse[p->channel] = 0;
  if (--gChannelUsers == 0) midiCommClose();
}

int32_t lGetMimeType(const char16_t** text) {
  if (text != nullptr) *text = kMimeType;
  // Length without the terminator: 16 for "audio/x-tone-seq".
  return static_cast<int32_t>(sizeof kMimeType / sizeof kMimeType[0]) - 1;
}

int32_t lProbe(const uint8_t* data, int32_t length) {
  // 1 when the parser's probe accepts the data; 0 for rejected or null data.
  return data != nullptr && toneSeq_probe(data, length) == 0 ? 1 : 0;
}

int32_t lCreateLocked() {
  int32_t id = 0;
  // Tries each id at most once, skipping ids in use; after 0xFFFF comes 1. gLastId starts at 1, so
  // the first player gets 2.
  for (int32_t tries = 0; tries < kLastId && id == 0; ++tries) {
    gLastId = (gLastId == kLastId ? 0 : gLastId) + 1;
    if (lFind(gLastId) == nullptr) id = gLastId;
  }
  if (id == 0) return 0;
  auto* p = new (std::nothrow) TonePlayer;
  if (p == nullptr) return 0;
  p->id = id;
  // New players go to the tail, keeping creation order.
  TonePlayer** tail = &gPlayers;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = p;
  return id;
}

int32_t lCreate() {
  std::lock_guard<std::mutex> lock(gLock);
  return lCreateLocked();
}

// The player only holds the data, and nothing is parsed until lCheck. The offset id makes check
// calls find it through lFindAny.
int32_t lOpenForCheck(const uint8_t* data, int32_t length) {
  std::lock_guard<std::mutex> lock(gLock);
  const int32_t id = lCreateLocked();
  if (id == 0) return 0;
  TonePlayer* p = lFind(id);
  p->data = data;
  p->length = length;
  return id + kMediaCheckIdBase;
}

// Replaces the player's parser by one over its data: the new parser, or
// null (the old one kept) when the data do not parse.
ToneSeqParser* lReparse(TonePlayer* p) {
  if (p->data == nullptr) return nullptr;
  // The new parser is opened before the old one is closed, so a failure leaves the player as it
  // was.
  ToneSeqParser* parser = toneSeq_open(p->data, p->length, kTickUs, lAllocate, lFree);
  if (parser == nullptr) return nullptr;
  if (p->parser != nullptr) toneSeq_close(p->parser);
  p->parser = parser;
  return parser;
}

int32_t lCheck(int32_t checkId, int32_t*) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFindAny(checkId);
  // 0 when the data parse; an unknown id or unparsable data give -1.
  return p != nullptr && lReparse(p) != nullptr ? 0 : -1;
}

// Started or paused members of the group return to Prefetched at media time 0.
int32_t lStopLocked(int32_t id, After* after) {
  return lGroup(id, 1u << kMediaStateStarted | 1u << kMediaStatePaused,
                [after](TonePlayer* m) { lStopOne(m, after); });
}

int32_t lUnloadLocked(TonePlayer* p, After* after) {
  // Empty and Realized players have nothing loaded.
  if (p->state < kMediaStatePrefetched) return -1;
  if (p->state != kMediaStatePrefetched) {
    lStopOne(p, after);
  }
  // The channel is released, but the parser is kept for a later load.
  lReleaseChannel(p);
  p->state = kMediaStateRealized;
  return 0;
}

int32_t lDestroy(int32_t id) {
  After after;
  int32_t result = -1;
  {
    std::lock_guard<std::mutex> lock(gLock);
    for (TonePlayer** at = &gPlayers; *at != nullptr; at = &(*at)->next) {
      if ((*at)->id != id) continue;
      TonePlayer* p = *at;
      p->master = 0;
      if (p->state >= kMediaStatePrefetched) lUnloadLocked(p, &after);
      // Players linked to this one become unlinked, so they do not follow a later player given the
      // same id.
      for (TonePlayer* q = gPlayers; q != nullptr; q = q->next)
        if (q->master == id) q->master = 0;
      *at = p->next;
      // The player leaves the list before the lock is released; after.run then kills its timer.
      if (p->parser != nullptr) toneSeq_close(p->parser);
      delete p;
      result = 0;
      break;
    }
  }
  after.run();
  return result;
}

int32_t lCheckClose(int32_t checkId) {
  // Only offset check ids are accepted.
  return checkId > kMediaCheckIdBase ? lDestroy(checkId - kMediaCheckIdBase) : -1;
}

int32_t lCheckExtent(int32_t checkId, int32_t* a, int32_t* b) {
  if (a == nullptr || b == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  // Any known player reports a zero extent.
  if (lFindAny(checkId) == nullptr) return -1;
  *a = 0;
  *b = 0;
  return 0;
}

int32_t lSet(int32_t id, const uint8_t* data, int32_t length, int32_t) {
  {
    std::lock_guard<std::mutex> lock(gLock);
    TonePlayer* p = lFind(id);
    // Data can only be set before loading.
    if (p == nullptr || p->state > kMediaStateRealized) return -1;
    p->data = data;
    p->length = data != nullptr ? length : 0;
    // Null data empties the player and drops its parser.
    if (data == nullptr) {
      if (p->parser != nullptr) toneSeq_close(p->parser);
      p->parser = nullptr;
      p->state = kMediaStateEmpty;
      return 0;
    }
    ToneSeqParser* parser = toneSeq_open(data, length, kTickUs, lAllocate, lFree);
    const int32_t tempo = toneSeq_getTempo(parser);
    // A tempo outside 20 to 508 is rejected and the new parser is closed.
    if (parser == nullptr || tempo < kSequenceTempoMin || tempo > kSequenceTempoMax) {
      if (parser != nullptr) toneSeq_close(parser);
      return -1;
    }
    if (p->parser != nullptr) toneSeq_close(p->parser);
    p->parser = parser;
    p->sequenceTempo = tempo;
    // Tempo is kept in thousandths, so sequence tempo 120 gives 120000, the value at which
    // lCountdown is neutral.
    p->tempo = tempo * 1000;
    p->state = kMediaStateRealized;
  }
  // Posted after the lock is released, like the deferred events.
  const MediaEvent event{static_cast<uint32_t>(id), kMediaTypeTone, kMediaEventDuration, 0, 0};
  mediaBase_postEvent(&event.playerId);
  return 0;
}

int32_t lLoadLocked(TonePlayer* p) {
  // Fails unless the player is realized, has a parser and gets a free channel.
  if (p->state != kMediaStateRealized || p->parser == nullptr || lAllocChannel(p) != 0) return -1;
  toneSeq_rewind(p->parser);
  // Sets the bend range that lAdvance's pitch mapping relies on, before volume and pan.
  for (const auto& c : kLoadControls) lSend(p, kControlChange, c[0], c[1]);
  lSend(p, kControlChange, kControlVolume, p->volume);
  lSend(p, kControlChange, kControlPan, p->pan);
  p->state = kMediaStatePrefetched;
  return 0;
}

int32_t lLoad(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  return p == nullptr ? -1 : lLoadLocked(p);
}

int32_t lStart(int32_t id, int32_t loopCount) {
  std::lock_guard<std::mutex> lock(gLock);
  return lGroup(id, 1u << kMediaStatePrefetched, [loopCount](TonePlayer* m) {
    // A countdown of 0 makes the first tick fetch the first event.
    m->countdown = 0;
    m->loopCount = loopCount;
    lRun(m);
  });
}

int32_t lStop(int32_t id) {
  After after;
  int32_t result;
  {
    std::lock_guard<std::mutex> lock(gLock);
    result = lStopLocked(id, &after);
  }
  after.run();
  return result;
}

int32_t lPause(int32_t id) {
  After after;
  int32_t result;
  {
    std::lock_guard<std::mutex> lock(gLock);
    result = lGroup(id, 1u << kMediaStateStarted, [&after](TonePlayer* m) { lPauseOne(m, &after); });
  }
  after.run();
  return result;
}

int32_t lRestart(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  // Paused players resume from their countdown and media time with a new timer.
  return lGroup(id, 1u << kMediaStatePaused, [](TonePlayer* m) { lRun(m); });
}

int32_t lUnload(int32_t id) {
  After after;
  int32_t result = -1;
  {
    std::lock_guard<std::mutex> lock(gLock);
    TonePlayer* p = lFind(id);
    if (p != nullptr) result = lUnloadLocked(p, &after);
  }
  after.run();
  return result;
}

int32_t lGetState(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  return p == nullptr ? -1 : p->state;
}

int32_t lGetDuration(int32_t id, int32_t* high, int32_t* low) {
  // Both outputs stay -1 when there is no answer. A player without a parser returns 0 with both
  // still -1.
  if (high == nullptr || low == nullptr) return -1;
  *high = -1;
  *low = -1;
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFindAny(id);
  if (p == nullptr) return -1;
  if (p->parser == nullptr) return 0;
  *high = 0;
  *low = toneSeq_getDuration(p->parser);
  return 0;
}

// Moves a player to t; a started one stops and starts again, no event.
void lSetTimeLocked(TonePlayer* p, int32_t t, After* after) {
  const bool started = p->state == kMediaStateStarted;
  // lStopOne rewinds and zeroes media time, so the seek must come after it.
  if (started) lStopOne(p, after);
  // A player that is not started only seeks and keeps its state.
  if (p->parser != nullptr) toneSeq_seek(p->parser, t);
  p->mediaTime = t;
  if (started) {
    p->countdown = 0;
    lRun(p);
  }
}

int32_t lSetTime(int32_t id, int32_t high, int32_t low) {
  After after;
  {
    std::lock_guard<std::mutex> lock(gLock);
    TonePlayer* p = lFind(id);
    if (p == nullptr) return -1;
    lSetTimeLocked(p, mediaTimeArgument(high, static_cast<uint32_t>(low)), &after);
  }
  after.run();  // the old timer: its ticks until then do nothing
  return 0;
}

int32_t lGetTime(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  if (p == nullptr) return -1;
  *high = 0;
  *low = p->mediaTime;
  return 0;
}

int32_t lGetIncludedContents(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  // 1 for any known player, 0 otherwise.
  return lFind(id) != nullptr ? 1 : 0;
}

int32_t lSuspend(int32_t id) {
  After after;
  {
    std::lock_guard<std::mutex> lock(gLock);
    TonePlayer* p = lFind(id);
    if (p == nullptr) return -1;
    // The unload stops playback and releases the channel, but state and time are put back so
    // lResume knows where to return.
    const int32_t state = p->state;
    const int32_t time = p->mediaTime;
    if (state >= kMediaStatePrefetched) lUnloadLocked(p, &after);
    p->state = state;
    p->mediaTime = time;
  }
  after.run();
  return 0;
}

int32_t lResume(int32_t id) {
  After after;
  {
    std::lock_guard<std::mutex> lock(gLock);
    TonePlayer* p = lFind(id);
    if (p == nullptr) return -1;
    const int32_t state = p->state;
    // Empty players have nothing to rebuild.
    if (state < kMediaStateRealized) return 0;
    // Rebuilds the parser; if that fails, the old one stays.
    lReparse(p);
    if (state == kMediaStateRealized) return 0;
    // lLoadLocked accepts only Realized, so the state is lowered first.
    p->state = kMediaStateRealized;
    if (lLoadLocked(p) != 0) return -1;
    // A player that was paused comes back Prefetched at its saved time.
    lSetTimeLocked(p, p->mediaTime, &after);
    if (state == kMediaStateStarted) {
      p->countdown = 0;
      lRun(p);
    }
  }
  after.run();
  return 0;
}

int32_t lSetVolume(int32_t id, int32_t volume) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  // Volume runs from 0 to 127; the new value also scales later note volumes in lAdvance.
  if (p == nullptr || volume < 0 || volume > kVolumeMax) return -1;
  p->volume = volume;
  lSend(p, kControlChange, kControlVolume, volume);
  return 0;
}

// One getter per int32_t field, through a pointer to member; -1 for an unknown id.
template <int32_t TonePlayer::*kField>
int32_t lGetField(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  return p == nullptr ? -1 : p->*kField;
}

// Tempo and rate: any value of 1 or more (the countdown divides by them).
template <int32_t TonePlayer::*kField>
int32_t lSetPositive(int32_t id, int32_t value) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  if (p == nullptr || value < 1) return -1;
  p->*kField = value;
  return 0;
}

int32_t lSetPitch(int32_t id, int32_t pitch) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  if (p == nullptr) return -1;
  // Any value is stored; lAdvance clamps the bend it produces.
  p->pitch = pitch;
  return 0;
}

int32_t lRange(int32_t id, int32_t* minimum, int32_t* maximum, int32_t low, int32_t high) {
  if (minimum == nullptr || maximum == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  // The fixed limits are reported only for a known id.
  if (lFind(id) == nullptr) return -1;
  *minimum = low;
  *maximum = high;
  return 0;
}

int32_t lRateRange(int32_t id, int32_t* minimum, int32_t* maximum) {
  return lRange(id, minimum, maximum, kRateMin, kRateMax);
}

int32_t lPitchRange(int32_t id, int32_t* minimum, int32_t* maximum) {
  return lRange(id, minimum, maximum, -kPitchRange, kPitchRange);
}

int32_t lSetStopTime(int32_t id, int32_t high, int32_t low) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  if (p == nullptr) return -1;
  p->stopHigh = high;
  p->stopLow = static_cast<uint32_t>(low);
  // The raw halves are kept for lGetStopTime; effectiveStop is what each tick compares with media
  // time.
  p->effectiveStop = mediaEffectiveStopTime(high, p->stopLow);
  return 0;
}

int32_t lGetStopTime(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(id);
  if (p == nullptr) return -1;
  *high = p->stopHigh;
  *low = static_cast<int32_t>(p->stopLow);
  return 0;
}

int32_t lLinkMaximum() { return kChannels; }

int32_t lLink(int32_t a, int32_t b) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* pa = lFind(a);
  TonePlayer* pb = lFind(b);
  // A player that is itself linked cannot head a group, so groups are one level deep.
  if (a == b || pa == nullptr || pb == nullptr || pb->master != 0) return -1;
  // Linking again to the same head succeeds without change.
  if (pa->master == b) return 0;
  // a must not be linked elsewhere, and both players must be at media time 0.
  if (pa->master != 0 || pa->mediaTime != 0 || pb->mediaTime != 0) return -1;
  pa->master = b;
  return 0;
}

int32_t lUnlink(int32_t a) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(a);
  if (p == nullptr) return -1;
  p->master = 0;
  return 0;
}

int32_t lMaster(int32_t a) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(a);
  // -1 for an unknown or unlinked player.
  return p == nullptr || p->master == 0 ? -1 : p->master;
}

int32_t lSetPan(int32_t a, int32_t pan) {
  std::lock_guard<std::mutex> lock(gLock);
  TonePlayer* p = lFind(a);
  if (p == nullptr || pan < 0 || pan > kVolumeMax) return -1;
  p->pan = pan;
  lSend(p, kControlChange, kControlPan, pan);
  return 0;
}

// The getters of these controller tables share lGetField.
const MediaVolumeController kVolume = {lSetVolume, lGetField<&TonePlayer::volume>};
const MediaTempoController kTempo = {lSetPositive<&TonePlayer::tempo>, lGetField<&TonePlayer::tempo>};
const MediaSpeedController kSpeed = {lSetPositive<&TonePlayer::rate>, lGetField<&TonePlayer::rate>,
                                     lRateRange};
const MediaStopController kStop = {lSetStopTime, lGetStopTime};
const MediaPitchController kPitch = {lSetPitch, lGetField<&TonePlayer::pitch>, lPitchRange};
const MediaLinkController kLinking = {lLinkMaximum, lLink,   lUnlink,
                                      lMaster,      lSetPan, lGetField<&TonePlayer::pan>};
// Of the multi controllers, only linking is provided.
const MediaMultiController kMulti = {nullptr, &kLinking, nullptr};
// The optional controllers: tempo, speed, stop time and pitch.
const void* const kOptional[kMediaOptionalCount] = {&kTempo, &kSpeed, &kStop, &kPitch};

const MediaPlayerFuncs kFuncs = {kMediaTypeTone,
                                 lGetMimeType,
                                 lProbe,
                                 lOpenForCheck,
                                 lCheck,
                                 lCheckClose,
                                 lCheckExtent,
                                 lCreate,
                                 lDestroy,
                                 lSet,
                                 lLoad,
                                 lStart,
                                 lStop,
                                 lPause,
                                 lRestart,
                                 lUnload,
                                 lGetState,
                                 lGetDuration,
                                 lSetTime,
                                 lGetTime,
                                 lGetIncludedContents,
                                 lSuspend,
                                 lResume,
                                 &kMediaNullEventController,
                                 &kVolume,
                                 &kMediaNullUserController,
                                 &kMulti,
                                 kOptional};

}  // namespace

const MediaPlayerFuncs* tonePlayer_getHandler() { return &kFuncs; }

// Destroys the head player one at a time until the list is empty. lDestroy takes gLock itself, so
// the id is read and the lock released first.
void tonePlayer_destroyAll() {
  for (;;) {
    int32_t id = 0;
    {
      std::lock_guard<std::mutex> lock(gLock);
      if (gPlayers == nullptr) return;
      id = gPlayers->id;
    }
    lDestroy(id);
  }
}
