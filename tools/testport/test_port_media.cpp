// The test port's media functions (see test_port_media.h). The port
// functions are weak: a program that links the host's media port whole
// (port_media) gets its players even where the test port is linked.
#include "tools/testport/test_port_media.h"

#include <mutex>

#include "port/media.h"

namespace {

// Guards every value below; each exported function takes it for its whole body.
std::mutex gLock;
std::vector<int32_t> gTypes;
// Kept the same length as `gTypes`, so the record at index i belongs to the type at index i.
std::vector<const MediaPlayerFuncs*> gRecords;
std::vector<std::string> gCalls;
int32_t gPlayNoteResult = 0;
int32_t gRealtimeSupported = 0;
// Entry k-1 is the answer of realtime stub k.
std::vector<int32_t> gStubResults;

void lRecord(std::string line) {
  std::lock_guard<std::mutex> lock(gLock);
  gCalls.push_back(std::move(line));
}

// `lRecord` takes and releases `gLock` before this function locks it again, because `std::mutex`
// is not recursive. The line and the answer are therefore read under two separate locks.
int32_t lStub(int32_t stub, int32_t argument) {
  lRecord("midi " + std::to_string(stub) + " " + std::to_string(argument));
  std::lock_guard<std::mutex> lock(gLock);
  // The index `stub - 1` is cast to `size_t`, and any index at or past the list's end answers 0.
  // For example, with results {5, 7}, stub 2 answers 7 and stub 3 answers 0.
  return static_cast<size_t>(stub - 1) < gStubResults.size() ? gStubResults[static_cast<size_t>(stub - 1)]
                                                             : 0;
}

}  // namespace

#define VS_STAND_IN __attribute__((weak))

void vsTestPortMedia_set(const std::vector<int32_t>& types,
                         const std::vector<const MediaPlayerFuncs*>& records) {
  std::lock_guard<std::mutex> lock(gLock);
  gTypes = types;
  gRecords = records;
  // Extra records are cut and missing ones are filled with null, so a type without a record
  // answers null from `JkMediaGetPlayerFuncs`.
  gRecords.resize(gTypes.size(), nullptr);
}

void vsTestPortMedia_setRealtime(int32_t supported, const std::vector<int32_t>& stubResults) {
  std::lock_guard<std::mutex> lock(gLock);
  gRealtimeSupported = supported;
  gStubResults = stubResults;
}

void vsTestPortMedia_setPlayNoteResult(int32_t result) {
  std::lock_guard<std::mutex> lock(gLock);
  gPlayNoteResult = result;
}

// The swap hands out the lines and empties `gCalls` in one locked step, so each line is returned
// by exactly one take.
std::vector<std::string> vsTestPortMedia_takeCalls() {
  std::lock_guard<std::mutex> lock(gLock);
  std::vector<std::string> calls;
  calls.swap(gCalls);
  return calls;
}

// Restores every default, including the empty call record.
void vsTestPortMedia_reset() {
  std::lock_guard<std::mutex> lock(gLock);
  gTypes.clear();
  gRecords.clear();
  gCalls.clear();
  gPlayNoteResult = 0;
  gRealtimeSupported = 0;
  gStubResults.clear();
}

// The pointer points into `gTypes` and is returned after the lock is released. It stays valid only
// until the next `set` or `reset` changes the vector. With no types the count is 0.
VS_STAND_IN const int32_t* JkMediaGetTypeList(int32_t* count) {
  std::lock_guard<std::mutex> lock(gLock);
  *count = static_cast<int32_t>(gTypes.size());
  return gTypes.data();
}

VS_STAND_IN int32_t JkMediaIsSupportedType(int32_t mediaType) {
  std::lock_guard<std::mutex> lock(gLock);
  for (int32_t type : gTypes)
    if (type == mediaType) return 1;
  return 0;
}

VS_STAND_IN int32_t JkMediaIsRealtimeMidiSupported() {
  std::lock_guard<std::mutex> lock(gLock);
  return gRealtimeSupported;
}

VS_STAND_IN int32_t JkRealtimeMidiStub1(int32_t argument) { return lStub(1, argument); }
VS_STAND_IN int32_t JkRealtimeMidiStub2(int32_t deviceId) { return lStub(2, deviceId); }
VS_STAND_IN int32_t JkRealtimeMidiStub3(int32_t deviceId) { return lStub(3, deviceId); }
VS_STAND_IN int32_t JkRealtimeMidiStub4(int32_t deviceId) { return lStub(4, deviceId); }
// Only the device id is recorded; the second argument is dropped.
VS_STAND_IN int32_t JkRealtimeMidiStub5(int32_t deviceId, int32_t) { return lStub(5, deviceId); }
VS_STAND_IN int32_t JkRealtimeMidiStub6(int32_t deviceId) { return lStub(6, deviceId); }

// No custom sources, sinks or streams are offered: each count is 0 and each lookup answers 0.
VS_STAND_IN int32_t JkMediaCustomSourceGetCount() { return 0; }
VS_STAND_IN int32_t JkMediaCustomSourceGetScheme(int32_t, const char16_t**) { return 0; }
VS_STAND_IN int32_t JkMediaCustomSourceGetCreator(const char16_t**) { return 0; }
VS_STAND_IN int32_t JkMediaCustomSinkGetCount() { return 0; }
VS_STAND_IN int32_t JkMediaCustomSinkGetScheme(int32_t, const char16_t**) { return 0; }
VS_STAND_IN int32_t JkMediaCustomSinkGetCreator(const char16_t**) { return 0; }
VS_STAND_IN int32_t JkMediaStreamGetCount() { return 0; }
VS_STAND_IN int32_t JkMediaStreamGetController(int32_t) { return 0; }

// When a type is listed twice, the record at its first index wins.
VS_STAND_IN const MediaPlayerFuncs* JkMediaGetPlayerFuncs(int32_t mediaType) {
  std::lock_guard<std::mutex> lock(gLock);
  for (size_t i = 0; i < gTypes.size(); ++i)
    if (gTypes[i] == mediaType) return gRecords[i];
  return nullptr;
}

// The call is recorded before the answer is read, so a failing note still shows up in the record.
VS_STAND_IN int32_t JkMediaTonePlayNote(int32_t note, int32_t duration, int32_t volume) {
  lRecord("play " + std::to_string(note) + " " + std::to_string(duration) + " " + std::to_string(volume));
  std::lock_guard<std::mutex> lock(gLock);
  return gPlayNoteResult;
}

// Only recorded; no state is changed.
VS_STAND_IN void JkMediaToneStopAllNotes() { lRecord("stop"); }

VS_STAND_IN void JkMediaHookDataReleased(int32_t mediaType, int32_t extraDataId) {
  lRecord("released " + std::to_string(mediaType) + " " + std::to_string(extraDataId));
}

VS_STAND_IN void JkMediaHookPlayerReleased(int32_t playerId) {
  lRecord("player released " + std::to_string(playerId));
}
