// The controller natives (see media_controller_natives.h).
#include "media/natives/media_controller_natives.h"

#include <cstdint>

#include "media/media_base.h"
#include "media/media_controllers.h"
#include "media/natives/media_player_natives.h"
#include "vm/core/model/handles.h"
#include "vm/core/natives/native_arrays.h"
#include "vm/core/natives/native_method.h"
#include "vm/services/memory/memory_service.h"

namespace {

// What the range natives answer when the range cannot be had.
constexpr int32_t kDefaultRate = 100000;
constexpr int32_t kDefaultPitch = 0;

// This pops the handler word and turns it into a pointer. Each native pops its other arguments
// first, so the handler or controller record comes off after them.
const MediaPlayerFuncs* lPopHandler() {
  return vsWord_toPointer<const MediaPlayerFuncs>(static_cast<VmWord>(vsNativeMethod_popInt()));
}

// The caller chooses the record type, so the word must come from the getter of that same
// controller; nothing here checks it.
template <class Record>
const Record* lPopController() {
  return vsWord_toPointer<const Record>(static_cast<VmWord>(vsNativeMethod_popInt()));
}

// Pointers go back to Java as int words; a null record becomes 0.
void lReturnRecord(const void* record) {
  vsNativeMethod_setReturnInt(static_cast<int32_t>(vsWord_fromPointer(record)));
}

// The result is null when the handler or its optional table is missing. Otherwise it is the
// table's entry for kind, which is itself null when the type does not offer it.
const void* lOptional(const MediaPlayerFuncs* handler, MediaOptionalController kind) {
  if (handler == nullptr || handler->optionalControllers == nullptr) return nullptr;
  return handler->optionalControllers[kind];
}

// The optional entry, offered only when `companion` is offered too.
void lReturnOptional(MediaOptionalController kind, MediaOptionalController companion = kMediaOptionalCount) {
  const MediaPlayerFuncs* handler = lPopHandler();
  const void* record = lOptional(handler, kind);
  if (companion != kMediaOptionalCount && lOptional(handler, companion) == nullptr) record = nullptr;
  lReturnRecord(record);
}

// (ctl, id, value) -> the set operation's answer.
template <class Record>
void lSet(int32_t (*const Record::*operation)(int32_t, int32_t)) {
  const int32_t value = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt((lPopController<Record>()->*operation)(id, value));
}

// (ctl, id) -> the get operation's answer.
template <class Record>
void lGet(int32_t (*const Record::*operation)(int32_t)) {
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt((lPopController<Record>()->*operation)(id));
}

// (ctl, id) -> one end of the range, or the default when it cannot be had.
template <class Record>
void lRangeEnd(int32_t (*const Record::*operation)(int32_t, int32_t*, int32_t*), bool maximum,
               int32_t fallback) {
  const int32_t id = vsNativeMethod_popInt();
  int32_t low = 0;
  int32_t high = 0;
  if ((lPopController<Record>()->*operation)(id, &low, &high) < 0) {
    vsNativeMethod_setReturnInt(fallback);
  } else {
    vsNativeMethod_setReturnInt(maximum ? high : low);
  }
}

// (ctl, id, index) -> the text of a meta-data operation; null without one.
void lMetaText(int32_t (*const MediaMetaDataController::*operation)(int32_t, int32_t, char16_t*, int32_t)) {
  const int32_t index = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* meta = lPopController<MediaMetaDataController>();
  if (meta == nullptr) {
    vsNativeMethod_setReturnInt(0);
    return;
  }
  mediaNatives_returnText(
      [&](char16_t* buffer, int32_t capacity) { return (meta->*operation)(id, index, buffer, capacity); });
}

}  // namespace

// --- getters

extern "C" void Java_com_vostel_media_core_MediaVolumeController_nGetController() {
  // Each getter returns the handler's record as an int word, or 0 when the handler is null or
  // lacks that record.
  const MediaPlayerFuncs* handler = lPopHandler();
  lReturnRecord(handler == nullptr ? nullptr : handler->volumeController);
}

extern "C" void Java_com_vostel_media_core_MediaEventController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  lReturnRecord(handler == nullptr ? nullptr : handler->eventController);
}

extern "C" void Java_com_vostel_media_core_MediaUserController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  lReturnRecord(handler == nullptr ? nullptr : handler->userController);
}

// The linking record inside the multi controller is handed out, not the multi controller itself.
extern "C" void Java_com_vostel_media_core_MediaMultiController_nGetController() {
  const MediaPlayerFuncs* handler = lPopHandler();
  const auto* multi =
      handler == nullptr ? nullptr : static_cast<const MediaMultiController*>(handler->multiController);
  lReturnRecord(multi == nullptr ? nullptr : multi->linking);
}

// A handler with a tempo entry but no speed entry answers 0.
extern "C" void Java_com_vostel_media_core_MediaTempoController_nGetController() {
  lReturnOptional(kMediaOptionalTempo, kMediaOptionalSpeed);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetController() {
  lReturnOptional(kMediaOptionalSpeed);
}
extern "C" void Java_com_vostel_media_core_MediaStopController_nGetController() {
  lReturnOptional(kMediaOptionalStop);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetController() {
  lReturnOptional(kMediaOptionalPitch);
}
extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetController() {
  lReturnOptional(kMediaOptionalMetaData);
}
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetController() {
  lReturnOptional(kMediaOptionalMidi);
}
extern "C" void Java_com_vostel_media_core_MediaSyncController_nGetController() {
  lReturnOptional(kMediaOptionalSync);
}
extern "C" void Java_com_vostel_media_core_MediaVideoController_nGetController() {
  lReturnOptional(kMediaOptionalVideo);
}
extern "C" void Java_com_vostel_media_core_MediaFrameController_nGetController() {
  // Frame likewise answers 0 when the handler offers no video entry.
  lReturnOptional(kMediaOptionalFrame, kMediaOptionalVideo);
}
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nGetController() {
  lReturnOptional(kMediaOptionalSnapshot);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nGetController() {
  lReturnOptional(kMediaOptionalRecord);
}

// --- operations

extern "C" void Java_com_vostel_media_core_MediaVolumeController_nSetVolume() {
  lSet(&MediaVolumeController::setVolume);
}
extern "C" void Java_com_vostel_media_core_MediaVolumeController_nGetVolume() {
  lGet(&MediaVolumeController::getVolume);
}

extern "C" void Java_com_vostel_media_core_MediaSpeedController_nSetRate() {
  lSet(&MediaSpeedController::setRate);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetRate() {
  lGet(&MediaSpeedController::getRate);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetMinRate() {
  lRangeEnd(&MediaSpeedController::getRateRange, false, kDefaultRate);
}
extern "C" void Java_com_vostel_media_core_MediaSpeedController_nGetMaxRate() {
  lRangeEnd(&MediaSpeedController::getRateRange, true, kDefaultRate);
}

extern "C" void Java_com_vostel_media_core_MediaTempoController_nSetTempo() {
  lSet(&MediaTempoController::set);
}
extern "C" void Java_com_vostel_media_core_MediaTempoController_nGetTempo() {
  lGet(&MediaTempoController::get);
}

// Java passes (ctl, id, long time), so the long comes off first and is split into two words.
// Example: 0x100000002 gives high 1 and low 2.
extern "C" void Java_com_vostel_media_core_MediaStopController_nSetStopTime() {
  const auto time = static_cast<uint64_t>(vsNativeMethod_popLong());
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPopController<MediaStopController>()->setStopTime(
      id, static_cast<int32_t>(time >> 32), static_cast<int32_t>(time & 0xFFFFFFFFu)));
}

extern "C" void Java_com_vostel_media_core_MediaStopController_nGetStopTime() {
  const int32_t id = vsNativeMethod_popInt();
  int32_t high = 0;
  int32_t low = 0;
  // The stop time comes back as high and low words, which are handed with the result to
  // mediaNatives_returnTime.
  const int32_t result = lPopController<MediaStopController>()->getStopTime(id, &high, &low);
  mediaNatives_returnTime(result, high, low);
}

extern "C" void Java_com_vostel_media_core_MediaPitchController_nSetPitch() {
  lSet(&MediaPitchController::set);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetPitch() {
  lGet(&MediaPitchController::get);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetMinPitch() {
  lRangeEnd(&MediaPitchController::getRange, false, kDefaultPitch);
}
extern "C" void Java_com_vostel_media_core_MediaPitchController_nGetMaxPitch() {
  lRangeEnd(&MediaPitchController::getRange, true, kDefaultPitch);
}

extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetKeyCount() {
  lGet(&MediaMetaDataController::keyCount);
}
extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetKey() {
  lMetaText(&MediaMetaDataController::key);
}
extern "C" void Java_com_vostel_media_core_MediaMetaDataController_nGetKeyValue() {
  lMetaText(&MediaMetaDataController::value);
}

// (note, duration, volume): a single tone, independent of any player.
extern "C" void Java_com_vostel_media_core_MediaToneSeqController_nPlayNote() {
  // Arguments are popped in reverse: volume, duration, note. The tone goes through
  // mediaBase_playNote, so no controller or player id is read.
  const int32_t volume = vsNativeMethod_popInt();
  const int32_t duration = vsNativeMethod_popInt();
  const int32_t note = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(mediaBase_playNote(note, duration, volume));
}

// --- the controllers no built-in type offers: argument shapes and results

namespace {

constexpr char kNullPointer[] = "java/lang/NullPointerException";

// This is shorthand for lPopController, used by the controllers below.
template <class Record>
const Record* lPop() {
  return lPopController<Record>();
}

// A long result of an operation with a high and a low out word.
template <class Operation>
void lReturnLong(Operation&& operation) {
  int32_t high = 0;
  int32_t low = 0;
  const int32_t result = operation(&high, &low);
  mediaNatives_returnTime(result, high, low);
}

// The int list of a count and a fill operation: null for a fill below 0;
// a negative count raises the array operation's exception.
template <class Count, class Fill>
void lReturnIntList(Count&& count, Fill&& fill) {
  const int32_t n = count();
  const VmRef array = vsNativeMethod_newIntArray(nullptr, n);
  vsNativeMethod_setReturnInt(0);
  if (array == 0) return;
  VmHandle h;
  vsHandle_push(&h, array);
  // The fill writes the elements while the native runs: nothing moves them.
  if (fill(vsNativeMethod_getIntArrayData(h.object), n) >= 0)
    vsNativeMethod_setReturnInt(static_cast<int32_t>(h.object));
  vsHandle_close(&h);
}

// A copy of the player's bytes: null for no bytes.
void lReturnCopy(const uint8_t* data, int32_t length) {
  vsNativeMethod_setReturnInt(0);
  if (data == nullptr || length < 1) return;
  const VmRef array = vsNativeMethod_newByteArray(data, length);
  if (array != 0) vsNativeMethod_setReturnInt(static_cast<int32_t>(array));
}

// The parameter text of Snapshot 4 and Record 2: the operation reads the
// pairs, and a length above 0 gives the text it points at.
template <class Operation>
void lReturnParameterText(VmRef keys, VmRef values, bool emptyKeysGiveNull, Operation&& operation) {
  vsNativeMethod_setReturnInt(0);
  if (emptyKeysGiveNull && keys != 0 && vsNativeMethod_getObjectArrayLength(keys) == 0) return;
  MediaParamPair* pairs = nullptr;
  int32_t count = 0;
  if (mediaNatives_buildParams(keys, values, &pairs, &count) != MediaParams::kReady) return;
  const char16_t* text = nullptr;
  const int32_t length = operation(pairs, count, &text);
  if (pairs != nullptr) vsMemory_freePointer(pairs);
  if (length > 0 && text != nullptr) {
    const VmRef s = vsNativeMethod_createString(reinterpret_cast<const uint16_t*>(text), length);
    if (s == 0) vsNativeMethod_throwOutOfMemoryError();
    vsNativeMethod_setReturnInt(static_cast<int32_t>(s));
  }
}

// (ctl, id) -> operation, or `none` for a ctl of 0.
template <class Record>
void lIdOperation(int32_t (*const Record::*operation)(int32_t), int32_t none) {
  const int32_t id = vsNativeMethod_popInt();
  const Record* record = lPop<Record>();
  vsNativeMethod_setReturnInt(record == nullptr ? none : (record->*operation)(id));
}

// (ctl, id, a) -> a text of the event controller; null for a ctl of 0.
void lEventText(int32_t (*const MediaEventController::*operation)(int32_t, int32_t, char16_t*, int32_t)) {
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* events = lPop<MediaEventController>();
  vsNativeMethod_setReturnInt(0);
  if (events == nullptr) return;
  mediaNatives_returnText(
      [&](char16_t* buffer, int32_t capacity) { return (events->*operation)(id, a, buffer, capacity); });
}

// A null controller answers -1.
void lEventValue(int32_t (*const MediaEventController::*operation)(int32_t, int32_t)) {
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* events = lPop<MediaEventController>();
  vsNativeMethod_setReturnInt(events == nullptr ? -1 : (events->*operation)(id, a));
}

// (ctl, id, a, b, int[] data) -> a user int operation over the elements.
template <class Data>
void lUserInts(int32_t (*const MediaUserController::*operation)(int32_t, int32_t, int32_t, Data*, int32_t)) {
  const auto data = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* user = lPop<MediaUserController>();
  if (user == nullptr) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  if (data == 0) {
    vsNativeMethod_throwException(kNullPointer);
    return;
  }
  vsNativeMethod_setReturnInt((user->*operation)(id, a, b, vsNativeMethod_getIntArrayData(data),
                                                 vsNativeMethod_getIntArrayLength(data)));
}

}  // namespace

// MIDI
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nIsBankQuerySupported() {
  // Any nonzero answer becomes 1.
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaMidiController>()->isBankQuerySupported(id) != 0 ? 1 : 0);
}
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetChannelVolume() {
  // getChannelVolume has the (id, int) shape of a set, so lSet pops the channel as its value.
  lSet(&MediaMidiController::getChannelVolume);
}
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nSetChannelVolume() {
  // b, a and id are popped in reverse of Java order before the record.
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaMidiController>()->setChannelVolume(id, a, b));
}
// (ctl, id, channel, int[] out) -> 0 with out[0], out[1]; -1, out untouched.
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetProgram() {
  const auto out = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  // The array is checked before the operation runs. Null throws NullPointerException and fewer
  // than two elements throw ArrayIndexOutOfBoundsException, each without setting a return value.
  const auto* midi = lPop<MediaMidiController>();
  if (out == 0) {
    vsNativeMethod_throwException(kNullPointer);
    return;
  }
  if (vsNativeMethod_getIntArrayLength(out) < 2) {
    vsNativeMethod_throwException("java/lang/ArrayIndexOutOfBoundsException");
    return;
  }
  int32_t x = 0;
  int32_t y = 0;
  if (midi->getProgram(id, a, &x, &y) < 0) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  vsNativeMethod_setIntArrayElement(out, 0, x);
  vsNativeMethod_setIntArrayElement(out, 1, y);
  vsNativeMethod_setReturnInt(0);
}
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nSetProgram() {
  const int32_t c = vsNativeMethod_popInt();
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaMidiController>()->setProgram(id, a, b, c));
}
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nShortMidiEvent() {
  const int32_t c = vsNativeMethod_popInt();
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaMidiController>()->shortEvent(id, a, b, c));
}
// The operation reads the bytes while the native runs: no pin is needed.
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nLongMidiEvent() {
  // Java passes (ctl, id, byte[] data, offset, length). The whole array and its full length go to
  // the operation, with offset and length as given.
  const int32_t length = vsNativeMethod_popInt();
  const int32_t offset = vsNativeMethod_popInt();
  const auto data = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t id = vsNativeMethod_popInt();
  const auto* midi = lPop<MediaMidiController>();
  if (data == 0) {
    vsNativeMethod_throwException(kNullPointer);
    return;
  }
  vsNativeMethod_setReturnInt(
      midi->longEvent(id, reinterpret_cast<const uint8_t*>(vsNativeMethod_getByteArrayData(data)),
                      vsNativeMethod_getByteArrayLength(data), offset, length));
}
// A null controller answers null. custom is passed both to bankCount and to bankList.
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetBankList() {
  const int32_t custom = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* midi = lPop<MediaMidiController>();
  vsNativeMethod_setReturnInt(0);
  if (midi == nullptr) return;
  lReturnIntList([&] { return midi->bankCount(id, custom); },
                 [&](int32_t* banks, int32_t n) { return midi->bankList(id, custom, banks, n); });
}
// The program list of one bank is built the same way, with bank passed to both the count and the
// fill.
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetProgramList() {
  const int32_t bank = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* midi = lPop<MediaMidiController>();
  vsNativeMethod_setReturnInt(0);
  if (midi == nullptr) return;
  lReturnIntList([&] { return midi->programCount(id, bank); },
                 [&](int32_t* programs, int32_t n) { return midi->programList(id, bank, programs, n); });
}
// Arguments are popped as b, a, id; a null controller answers null.
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetProgramName() {
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* midi = lPop<MediaMidiController>();
  vsNativeMethod_setReturnInt(0);
  if (midi == nullptr) return;
  mediaNatives_returnText(
      [&](char16_t* buffer, int32_t capacity) { return midi->programName(id, a, b, buffer, capacity); });
}
// The key name takes three ints before the buffer; a null controller answers null.
extern "C" void Java_com_vostel_media_core_MediaMIDIController_nGetKeyName() {
  const int32_t c = vsNativeMethod_popInt();
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* midi = lPop<MediaMidiController>();
  vsNativeMethod_setReturnInt(0);
  if (midi == nullptr) return;
  mediaNatives_returnText(
      [&](char16_t* buffer, int32_t capacity) { return midi->keyName(id, a, b, c, buffer, capacity); });
}

// Sync
extern "C" void Java_com_vostel_media_core_MediaSyncController_nSync() {
  // Sync takes three ints and no player id; a null controller answers -1.
  const int32_t c = vsNativeMethod_popInt();
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const auto* sync = lPop<MediaSyncController>();
  vsNativeMethod_setReturnInt(sync == nullptr ? -1 : sync->sync(a, b, c));
}
extern "C" void Java_com_vostel_media_core_MediaSyncController_nSyncWith() {
  // This is the same sync operation with its last two arguments set to 0.
  const int32_t a = vsNativeMethod_popInt();
  const auto* sync = lPop<MediaSyncController>();
  vsNativeMethod_setReturnInt(sync == nullptr ? -1 : sync->sync(a, 0, 0));
}
// With no controller both words are 0xFFFFFFFF, which as a Java long is -1.
extern "C" void Java_com_vostel_media_core_MediaSyncController_nGetSyncTime() {
  const int32_t id = vsNativeMethod_popInt();
  const auto* sync = lPop<MediaSyncController>();
  if (sync == nullptr) {
    vsNativeMethod_setReturnLong(0xFFFFFFFFu, 0xFFFFFFFFu);
    return;
  }
  lReturnLong([&](int32_t* high, int32_t* low) { return sync->getTime(id, high, low); });
}

// Video
extern "C" void Java_com_vostel_media_core_MediaVideoController_nQuery() {
  lIdOperation(&MediaVideoController::op0, 0);
}
// The six ints come off in reverse into args[5] down to args[0], so args[0] is the first argument
// after id.
extern "C" void Java_com_vostel_media_core_MediaVideoController_nSetArea() {
  int32_t args[6];
  for (int32_t i = 5; i >= 0; --i) args[i] = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(
      lPop<MediaVideoController>()->op1(id, args[0], args[1], args[2], args[3], args[4], args[5]));
}
extern "C" void Java_com_vostel_media_core_MediaVideoController_nSetLocation() {
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaVideoController>()->op2(id, a, b));
}
extern "C" void Java_com_vostel_media_core_MediaVideoController_nGetWidth() {
  lGet(&MediaVideoController::op3);
}
extern "C" void Java_com_vostel_media_core_MediaVideoController_nGetHeight() {
  lGet(&MediaVideoController::op4);
}
extern "C" void Java_com_vostel_media_core_MediaVideoController_nShow() { lGet(&MediaVideoController::op5); }

// Frame
extern "C" void Java_com_vostel_media_core_MediaFrameController_nGetFrame() {
  lIdOperation(&MediaFrameController::op0, -1);
}
// The time of a frame comes back as a long made from its two words.
extern "C" void Java_com_vostel_media_core_MediaFrameController_nMapFrameToTime() {
  const int32_t frame = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* frames = lPop<MediaFrameController>();
  lReturnLong([&](int32_t* high, int32_t* low) { return frames->frameTime(id, frame, high, low); });
}
extern "C" void Java_com_vostel_media_core_MediaFrameController_nMapTimeToFrame() {
  // The long time is split into high and low words like the stop time. A negative result answers
  // -1; otherwise the answer is the frame.
  const auto time = static_cast<uint64_t>(vsNativeMethod_popLong());
  const int32_t id = vsNativeMethod_popInt();
  int32_t frame = 0;
  const int32_t result = lPop<MediaFrameController>()->timeFrame(
      id, static_cast<int32_t>(time >> 32), static_cast<int32_t>(time & 0xFFFFFFFFu), &frame);
  vsNativeMethod_setReturnInt(result < 0 ? -1 : frame);
}

// Snapshot
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nPrepare() {
  lGet(&MediaSnapshotController::op2);
}
// The previous snapshot data are released before op3 runs.
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nRetake() {
  const int32_t id = vsNativeMethod_popInt();
  const auto* snapshot = lPop<MediaSnapshotController>();
  snapshot->releaseData(id);
  vsNativeMethod_setReturnInt(snapshot->op3(id));
}
// Here an empty key array answers null; the record variant below passes it on.
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nSetParameters() {
  const auto values = static_cast<VmRef>(vsNativeMethod_popInt());
  const auto keys = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t id = vsNativeMethod_popInt();
  const auto* snapshot = lPop<MediaSnapshotController>();
  lReturnParameterText(keys, values, true,
                       [&](const MediaParamPair* pairs, int32_t count, const char16_t** text) {
                         return snapshot->setParameters(id, pairs, count, text);
                       });
}
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nStart() {
  lGet(&MediaSnapshotController::op5);
}
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nStop() {
  lGet(&MediaSnapshotController::op6);
}
// The snapshot's bytes, copied; the player's are released after the copy
// (not when there are none).
extern "C" void Java_com_vostel_media_core_MediaSnapshotController_nGetData() {
  const int32_t id = vsNativeMethod_popInt();
  const auto* snapshot = lPop<MediaSnapshotController>();
  int32_t length = 0;
  const uint8_t* data = snapshot->data(id, &length);
  lReturnCopy(data, length);
  if (data != nullptr && length >= 1) snapshot->releaseData(id);
}

// Record
extern "C" void Java_com_vostel_media_core_MediaRecordController_nSetParameters() {
  // Empty key arrays are built into pairs and passed to the operation here.
  const auto values = static_cast<VmRef>(vsNativeMethod_popInt());
  const auto keys = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t id = vsNativeMethod_popInt();
  const auto* record = lPop<MediaRecordController>();
  lReturnParameterText(keys, values, false,
                       [&](const MediaParamPair* pairs, int32_t count, const char16_t** text) {
                         return record->setParameters(id, pairs, count, text);
                       });
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nIsRecording() {
  const int32_t id = vsNativeMethod_popInt();
  // Any nonzero flag becomes 1.
  vsNativeMethod_setReturnInt(lPop<MediaRecordController>()->flag(id) != 0 ? 1 : 0);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nStart() {
  lIdOperation(&MediaRecordController::op4, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nStop() {
  lIdOperation(&MediaRecordController::op7, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nDeallocate() {
  lGet(&MediaRecordController::op8);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nReset() {
  lIdOperation(&MediaRecordController::op10, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nCommit() {
  lIdOperation(&MediaRecordController::op11, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nClose() {
  lIdOperation(&MediaRecordController::op13, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nPause() {
  lIdOperation(&MediaRecordController::op14, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nResume() {
  lIdOperation(&MediaRecordController::op15, -1);
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nSetSizeLimit() {
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* record = lPop<MediaRecordController>();
  // A null controller answers -1.
  vsNativeMethod_setReturnInt(record == nullptr ? -1 : record->op6(id, a));
}
// The player writes into the buffer between this call and the release
// native, so it must stay where it is: only a pinned array is handed on.
extern "C" void Java_com_vostel_media_core_MediaRecordController_nSetBuffer() {
  const auto buffer = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t id = vsNativeMethod_popInt();
  const auto* record = lPop<MediaRecordController>();
  vsNativeMethod_setReturnInt(-1);
  if (record == nullptr) return;
  if (buffer == 0) {
    vsNativeMethod_throwException(kNullPointer);
    return;
  }
  // A nonzero answer from vsMemory_objectLock returns -1 without calling setBuffer. Otherwise the
  // array stays locked until nReleaseBuffer unlocks it, whatever setBuffer answers.
  if (vsMemory_objectLock(buffer, 0) != 0) return;
  vsNativeMethod_setReturnInt(
      record->setBuffer(id, reinterpret_cast<uint8_t*>(vsNativeMethod_getByteArrayData(buffer)),
                        vsNativeMethod_getByteArrayLength(buffer)));
}
extern "C" void Java_com_vostel_media_core_MediaRecordController_nReleaseBuffer() {
  const auto buffer = static_cast<VmRef>(vsNativeMethod_popInt());
  // A null buffer is ignored, and the unlock's result is not used.
  if (buffer != 0) (void)vsMemory_objectUnlock(buffer);
}
// Unlike the snapshot's data, the recorded data are copied but not released here; a is passed on
// to the operation.
extern "C" void Java_com_vostel_media_core_MediaRecordController_nGetData() {
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  int32_t length = 0;
  const uint8_t* data = lPop<MediaRecordController>()->data(id, a, &length);
  lReturnCopy(data, length);
}

// Event
extern "C" void Java_com_vostel_media_core_MediaEventController_nGetText0() {
  lEventText(&MediaEventController::text0);
}
extern "C" void Java_com_vostel_media_core_MediaEventController_nGetText1() {
  lEventText(&MediaEventController::text1);
}
extern "C" void Java_com_vostel_media_core_MediaEventController_nGetText4() {
  lEventText(&MediaEventController::text4);
}
extern "C" void Java_com_vostel_media_core_MediaEventController_nGetValue2() {
  lEventValue(&MediaEventController::value2);
}
extern "C" void Java_com_vostel_media_core_MediaEventController_nGetValue3() {
  lEventValue(&MediaEventController::value3);
}

// User
extern "C" void Java_com_vostel_media_core_MediaUserController_nSetInts() {
  lUserInts<const int32_t>(&MediaUserController::setInts);
}
extern "C" void Java_com_vostel_media_core_MediaUserController_nGetInts() {
  lUserInts<int32_t>(&MediaUserController::getInts);
}
// Arguments are popped as b, a, id; a null controller answers null.
extern "C" void Java_com_vostel_media_core_MediaUserController_nGetText() {
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  const auto* user = lPop<MediaUserController>();
  vsNativeMethod_setReturnInt(0);
  if (user == nullptr) return;
  mediaNatives_returnText(
      [&](char16_t* buffer, int32_t capacity) { return user->text(id, a, b, buffer, capacity); });
}
// The operation reads the characters while the native runs: no pin is
// needed, so "cannot be pinned" does not happen.
extern "C" void Java_com_vostel_media_core_MediaUserController_nSetText() {
  const auto s = static_cast<VmRef>(vsNativeMethod_popInt());
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  const int32_t id = vsNativeMethod_popInt();
  // A null controller answers -1 before the string is checked, and a null string throws
  // NullPointerException. The operation gets the string's characters and their count.
  const auto* user = lPop<MediaUserController>();
  if (user == nullptr) {
    vsNativeMethod_setReturnInt(-1);
    return;
  }
  if (s == 0) {
    vsNativeMethod_throwException(kNullPointer);
    return;
  }
  vsNativeMethod_setReturnInt(
      user->setChars(id, a, b, reinterpret_cast<const char16_t*>(vsNativeMethod_getStringChars(s)),
                     vsNativeMethod_getStringCount(s)));
}

// Linking (the operations take player ids, no leading id)
extern "C" void Java_com_vostel_media_core_MediaMultiController_nGetMaximum() {
  vsNativeMethod_setReturnInt(lPop<MediaLinkController>()->maximum());
}
// The two ints are popped in reverse and go to link in Java order.
extern "C" void Java_com_vostel_media_core_MediaMultiController_nLink() {
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaLinkController>()->link(a, b));
}
extern "C" void Java_com_vostel_media_core_MediaMultiController_nSetPan() {
  const int32_t b = vsNativeMethod_popInt();
  const int32_t a = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaLinkController>()->setPan(a, b));
}
extern "C" void Java_com_vostel_media_core_MediaMultiController_nUnlink() {
  const int32_t a = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaLinkController>()->unlink(a));
}
extern "C" void Java_com_vostel_media_core_MediaMultiController_nGetMaster() {
  const int32_t a = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaLinkController>()->master(a));
}
extern "C" void Java_com_vostel_media_core_MediaMultiController_nGetPan() {
  const int32_t a = vsNativeMethod_popInt();
  vsNativeMethod_setReturnInt(lPop<MediaLinkController>()->getPan(a));
}
