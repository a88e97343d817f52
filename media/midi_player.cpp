// The MIDI file player (see midi_player.h).
#include "media/midi_player.h"

#include <algorithm>
#include <mutex>
#include <new>
#include <vector>

#include "ce/mm/waveout.h"
#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/smf_parser.h"

namespace {

constexpr int32_t kVolumeMax = 127;
constexpr int32_t kLastId = 0xFFFF;
constexpr char16_t kMimeType[] = u"audio/midi";

// Each player is one list node. data and length are the caller's bytes, which are kept but never
// freed here. parser is owned. device and header are filled at load and cleared at unload.
struct MidiPlayer {
  MidiPlayer* next = nullptr;
  int32_t id = 0;
  const uint8_t* data = nullptr;
  int32_t length = 0;
  int32_t loopCount = 1;
  int32_t state = kMediaStateEmpty;
  int32_t volume = 100;
  HWAVEOUT device = nullptr;
  WAVEHDR header = {};  // its data: the record buffer, owned
  SmfParser* parser = nullptr;
};

// gLock guards the list and every node field, and lOnDevice takes it as well.
std::mutex gLock;
MidiPlayer* gPlayers = nullptr;
int32_t gNextId = 1;

// This is a linear search; callers must hold gLock.
MidiPlayer* lFind(int32_t id) {
  for (MidiPlayer* p = gPlayers; p != nullptr; p = p->next)
    if (p->id == id) return p;
  return nullptr;
}

void lPost(int32_t id, uint32_t code) {
  const MediaEvent event{static_cast<uint32_t>(id), kMediaTypeMidi, code, 0, 0};
  mediaBase_postEvent(&event.playerId);
}

// The instance word is the player id given at load, so a late WOM_DONE for a destroyed player
// finds nothing. Only this player's own header in the started state counts, and the event is
// posted after the lock is dropped.
void lOnDevice(HWAVEOUT, UINT message, DWORD_PTR instance, DWORD_PTR param1, DWORD_PTR) {
  if (message != WOM_DONE) return;
  const auto id = static_cast<int32_t>(instance);
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr || p->state != kMediaStateStarted || reinterpret_cast<WAVEHDR*>(param1) != &p->header)
      return;
    p->state = kMediaStatePrefetched;
  }
  lPost(id, kMediaEventEndOfMedia);
}

// The length is in UTF-16 units without the terminator: 10 for "audio/midi".
int32_t lGetMimeType(const char16_t** text) {
  if (text != nullptr) *text = kMimeType;
  return static_cast<int32_t>(sizeof kMimeType / sizeof kMimeType[0]) - 1;
}

int32_t lProbe(const uint8_t* data, int32_t length) {
  return data != nullptr && length >= 4 && std::equal(data, data + 4, "MThd") ? 1 : 0;
}

// Each candidate is tried once, so with all 65535 ids in use the answer is 0. Example: gNextId
// 65535 yields 65535 if that id is free and leaves the counter at 1. New players are appended, so
// the list stays in creation order.
int32_t lCreateLocked() {
  // The next free id of the counter, which wraps from 65535 to 1.
  int32_t id = 0;
  for (int32_t tries = 0; tries < kLastId && id == 0; ++tries) {
    const int32_t candidate = gNextId;
    gNextId = gNextId == kLastId ? 1 : gNextId + 1;
    if (lFind(candidate) == nullptr) id = candidate;
  }
  if (id == 0) return 0;
  auto* p = new (std::nothrow) MidiPlayer;
  if (p == nullptr) return 0;
  p->id = id;
  MidiPlayer** tail = &gPlayers;
  while (*tail != nullptr) tail = &(*tail)->next;
  *tail = p;
  return id;
}

int32_t lCreate() {
  std::lock_guard<std::mutex> lock(gLock);
  return lCreateLocked();
}

// Returns the device's buffer and closes it (no lock held).
void lRelease(HWAVEOUT device, char* buffer) {
  if (device != nullptr) {
    waveOutReset(device);
    waveOutClose(device);
  }
  delete[] buffer;
}

// Paused players stop too. The reset runs only after gLock is released, and lOnDevice takes gLock.
int32_t lStop(int32_t id) {
  HWAVEOUT device = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr || (p->state != kMediaStateStarted && p->state != kMediaStatePaused)) return -1;
    p->state = kMediaStatePrefetched;
    device = p->device;
  }
  waveOutReset(device);
  return 0;
}

// The stop's result is ignored, so a player that is only prefetched unloads as well. Device and
// buffer are detached under the lock and released after it, leaving the player realized with its
// parser.
int32_t lUnload(int32_t id) {
  lStop(id);
  HWAVEOUT device = nullptr;
  char* buffer = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr || p->state != kMediaStatePrefetched) return -1;
    p->state = kMediaStateRealized;
    device = p->device;
    buffer = p->header.lpData;
    p->device = nullptr;
    p->header = WAVEHDR{};
  }
  lRelease(device, buffer);
  return 0;
}

// A failed unload is ignored, so players that were never loaded are destroyed too. The parser is
// closed after the lock is dropped.
int32_t lDestroy(int32_t id) {
  lUnload(id);
  SmfParser* parser = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer** at = &gPlayers;
    while (*at != nullptr && (*at)->id != id) at = &(*at)->next;
    if (*at == nullptr) return -1;
    MidiPlayer* p = *at;
    *at = p->next;
    parser = p->parser;
    delete p;
  }
  smfParser_close(parser);
  return 0;
}

// The parser is opened before the lock. Only empty and realized players take new data, and null
// data sets a player back to empty. Whichever parser is not installed is closed: the old one on
// success, otherwise the new one, and the answer is then -1. With null data nothing was opened, so
// a missing or busy player still answers 0.
int32_t lSet(int32_t id, const uint8_t* data, int32_t length, int32_t) {
  SmfParser* parser = data != nullptr ? smfParser_open(data, length) : nullptr;
  if (data != nullptr && parser == nullptr) return -1;
  SmfParser* old = nullptr;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr || p->state > kMediaStateRealized) {
      old = parser;
    } else {
      old = p->parser;
      p->parser = parser;
      p->data = data;
      p->length = data != nullptr ? length : 0;
      p->state = data != nullptr ? kMediaStateRealized : kMediaStateEmpty;
      parser = nullptr;
    }
  }
  smfParser_close(old);
  return parser == nullptr ? 0 : -1;
}

// A check is an ordinary player whose id is offset by kMediaCheckIdBase, so one list serves both.
// The answer is 0 when creation or set fails.
int32_t lOpenForCheck(const uint8_t* data, int32_t length) {
  const int32_t id = lCreate();
  if (id == 0) return 0;
  if (lSet(id, data, length, 0) != 0) {
    lDestroy(id);
    return 0;
  }
  return id + kMediaCheckIdBase;
}

int32_t lCheck(int32_t checkId, int32_t*) {
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(checkId - kMediaCheckIdBase);
  return p != nullptr && p->parser != nullptr ? 0 : -1;
}

// Ids at or below kMediaCheckIdBase are not check ids.
int32_t lCheckClose(int32_t checkId) {
  return checkId > kMediaCheckIdBase ? lDestroy(checkId - kMediaCheckIdBase) : -1;
}

// Both extents are 0 for any existing check player.
int32_t lCheckExtent(int32_t checkId, int32_t* a, int32_t* b) {
  if (a == nullptr || b == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  if (lFind(checkId - kMediaCheckIdBase) == nullptr) return -1;
  *a = 0;
  *b = 0;
  return 0;
}

// Multiplying by 0x2000200 puts volume times 0x200 into both 16-bit halves, which are the left and
// right levels. 127 gives 0xFE00 in each half and 100 gives 0xC800.
DWORD lDeviceVolume(int32_t volume) { return static_cast<DWORD>(volume) * 0x2000200u; }

// The records are built under the lock and the device is opened outside it. The second lock checks
// that the player is still realized, since it may have gone or changed state meanwhile.
int32_t lLoad(int32_t id) {
  WAVEFORMAT_MIDI format{};
  std::vector<WAVEFORMAT_MIDI_MESSAGE> records;
  int32_t volume = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr || p->state != kMediaStateRealized || p->parser == nullptr ||
        !smfParser_buildRecords(p->parser, &records))
      return -1;
    format = smfParser_deviceFormat(p->parser);
    volume = p->volume;
  }
  const size_t bytes = records.size() * sizeof(WAVEFORMAT_MIDI_MESSAGE);
  if (bytes > 0x7FFFFFFFu) return -1;
  // An empty record list still gets a one-byte block. Its length stays 0, which start treats as an
  // immediate end of media.
  auto* buffer = new (std::nothrow) char[bytes == 0 ? 1 : bytes];
  if (buffer == nullptr) return -1;
  std::copy(reinterpret_cast<const char*>(records.data()),
            reinterpret_cast<const char*>(records.data()) + bytes, buffer);
  HWAVEOUT device = nullptr;
  // The callback instance is the id, not a node pointer, so it can still be looked up safely after
  // the node is gone.
  if (waveOutOpen(&device, WAVE_MAPPER, &format.wfx, reinterpret_cast<DWORD_PTR>(lOnDevice),
                  static_cast<DWORD_PTR>(id), CALLBACK_FUNCTION) != MMSYSERR_NOERROR) {
    delete[] buffer;
    return -1;
  }
  waveOutSetVolume(device, lDeviceVolume(volume));
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p != nullptr && p->state == kMediaStateRealized) {
      p->device = device;
      p->header = WAVEHDR{};
      p->header.lpData = buffer;
      p->header.dwBufferLength = static_cast<DWORD>(bytes);
      p->header.dwLoops = 1;
      p->state = kMediaStatePrefetched;
      return 0;
    }
  }
  lRelease(device, buffer);  // the player went meanwhile
  return -1;
}

// loopCount is stored for resume. The state is set to started under the lock before the write. A
// loopCount of 3 plays the buffer 3 times.
int32_t lStart(int32_t id, int32_t loopCount) {
  std::unique_lock<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  if (p == nullptr || p->state != kMediaStatePrefetched) return -1;
  p->loopCount = loopCount;
  if (p->header.dwBufferLength == 0) {
    // A file without channel events: nothing to play, its end is now.
    lock.unlock();
    lPost(id, kMediaEventEndOfMedia);
    return 0;
  }
  WAVEHDR& h = p->header;
  h.dwFlags = WHDR_BEGINLOOP | WHDR_ENDLOOP;
  h.dwLoops = loopCount > 0 ? static_cast<DWORD>(loopCount) : 0xFFFFFFFFu;  // -1 and 0: endless
  p->state = kMediaStateStarted;
  // The callback waits for the lock, so it sees the started state.
  if (waveOutPrepareHeader(p->device, &h, sizeof h) != MMSYSERR_NOERROR ||
      waveOutWrite(p->device, &h, sizeof h) != MMSYSERR_NOERROR) {
    // A failed prepare or write puts the player back to prefetched.
    p->state = kMediaStatePrefetched;
    return -1;
  }
  return 0;
}

int32_t lPause(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  if (p == nullptr || p->state != kMediaStateStarted) return -1;
  waveOutPause(p->device);
  p->state = kMediaStatePaused;
  return 0;
}

int32_t lRestart(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  if (p == nullptr || p->state != kMediaStatePaused) return -1;
  waveOutRestart(p->device);
  p->state = kMediaStateStarted;
  return 0;
}

int32_t lGetState(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  return p == nullptr ? -1 : p->state;
}

// Example: 5000000 gives high 0 and low 5000000; 2^32 gives high 1 and low 0.
void lSplit(uint64_t value, int32_t* high, int32_t* low) {
  *high = static_cast<int32_t>(value >> 32);
  *low = static_cast<int32_t>(value & 0xFFFFFFFFu);
}

// Check ids are mapped back to player ids, so durations of both checks and players work.
// durationUs is split into two words.
int32_t lGetDuration(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id > kMediaCheckIdBase ? id - kMediaCheckIdBase : id);
  if (p == nullptr || p->parser == nullptr) return -1;
  lSplit(p->parser->durationUs, high, low);
  return 0;
}

// Seeking is not offered; this always answers -1.
int32_t lSetTime(int32_t, int32_t, int32_t) { return -1; }

// The device position in ms is multiplied by 1000, so 1500 ms gives 1500000. A player without a
// device reports 0.
int32_t lGetTime(int32_t id, int32_t* high, int32_t* low) {
  if (high == nullptr || low == nullptr) return -1;
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  if (p == nullptr) return -1;
  MMTIME time{TIME_MS, {0}};
  if (p->device != nullptr && waveOutGetPosition(p->device, &time, sizeof time) != MMSYSERR_NOERROR)
    return -1;
  lSplit(p->device != nullptr ? uint64_t{time.u.ms} * 1000u : 0, high, low);
  return 0;
}

int32_t lGetIncludedContents(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  return lFind(id) != nullptr ? 1 : 0;
}

// From state 2 up, the device is unloaded and the saved state number written back. So a player
// suspended while started reads 3 with no device, and resume relies on that state.
int32_t lSuspend(int32_t id) {
  int32_t state = 0;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr) return -1;
    state = p->state;
  }
  if (state < kMediaStatePrefetched) return 0;
  lUnload(id);
  std::lock_guard<std::mutex> lock(gLock);
  if (MidiPlayer* p = lFind(id)) p->state = state;
  return 0;
}

// The player is set to realized so that load accepts it, then reloaded. Only a player that was
// started is restarted, with its stored loopCount, so one suspended while paused comes back
// prefetched.
int32_t lResume(int32_t id) {
  int32_t state = 0;
  int32_t loopCount = 1;
  {
    std::lock_guard<std::mutex> lock(gLock);
    MidiPlayer* p = lFind(id);
    if (p == nullptr) return -1;
    state = p->state;
    loopCount = p->loopCount;
    if (state < kMediaStatePrefetched) return 0;
    p->state = kMediaStateRealized;
  }
  if (lLoad(id) != 0) return -1;
  return state == kMediaStateStarted ? lStart(id, loopCount) : 0;
}

// The volume is stored even without a device and applied at the next load.
int32_t lSetVolume(int32_t id, int32_t volume) {
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  if (p == nullptr || volume < 0 || volume > kVolumeMax) return -1;
  p->volume = volume;
  if (p->device != nullptr) waveOutSetVolume(p->device, lDeviceVolume(volume));
  return 0;
}

int32_t lGetVolume(int32_t id) {
  std::lock_guard<std::mutex> lock(gLock);
  MidiPlayer* p = lFind(id);
  return p == nullptr ? -1 : p->volume;
}

const MediaVolumeController kVolume = {lSetVolume, lGetVolume};

// The entries follow the order of MediaPlayerFuncs; the null slots are members this player does
// not offer.
const MediaPlayerFuncs kFuncs = {
    kMediaTypeMidi, lGetMimeType, lProbe,    lOpenForCheck, lCheck,   lCheckClose, lCheckExtent,
    lCreate,        lDestroy,     lSet,      lLoad,         lStart,   lStop,       lPause,
    lRestart,       lUnload,      lGetState, lGetDuration,  lSetTime, lGetTime,    lGetIncludedContents,
    lSuspend,       lResume,      nullptr,   &kVolume,      nullptr,  nullptr,     nullptr};

}  // namespace

const MediaPlayerFuncs* midiPlayer_getHandler() { return &kFuncs; }

// This takes the head's id under the lock and destroys it without the lock, which lDestroy takes
// itself. Each pass removes a player, so the loop ends on an empty list.
void midiPlayer_destroyAll() {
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
